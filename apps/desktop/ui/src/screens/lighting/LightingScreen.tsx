import { Lightbulb, Lock, MemoryStick, Usb, type LucideIcon } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import * as commands from "../../shared/commands";
import { monoFontClass } from "../../shared/fonts";
import { toPersianDigits } from "../../shared/format";
import { PageHeader, pillButtonClass, RefreshButton, ScreenColumn } from "../../shared/PageHeader";
import { supportChatHandle } from "../../shared/product";
import { errorText } from "../../shared/transport";
import type { RgbDevice, RgbStatus } from "../../shared/types";
import type { LightingScreenProps } from "../../shell/screenProps";
import {
  buildCompatibilityReport,
  channelText,
  copyReportText,
  deviceIds,
  deviceTitle,
  kindLabel,
  reasonText,
  showsConfiguredNote,
  showsNotAsked,
  sourceLabel,
  stateBadge,
  transportLabel,
} from "./lightingView";
import * as t from "./texts";

const kindIcons: Record<string, LucideIcon> = { aura: Lightbulb, lamp_array: Lightbulb, vendor: Usb, ram: MemoryStick };
const iconOf = (kind: string) => (Object.hasOwn(kindIcons, kind) ? kindIcons[kind] : Lightbulb);

const noteClass = "tx-panel px-5 py-4 text-[12px] leading-6 text-[var(--color-muted)]";

export function LightingScreen({ onBack }: LightingScreenProps) {
  const [status, setStatus] = useState<RgbStatus | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [appVersion, setAppVersion] = useState<string | null>(null);
  const alive = useRef(true);
  const busy = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(async (ask: boolean) => {
    if (busy.current) return;
    busy.current = true;
    setLoading(true);
    try {
      const next = await commands.rgbStatus(ask);
      if (!alive.current) return;
      setStatus(next);
      setError(null);
    } catch (e) {
      if (alive.current) setError(errorText(e));
    } finally {
      busy.current = false;
      if (alive.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load(false);
    commands.appVersion().then(
      (version) => {
        if (alive.current && typeof version === "string") setAppVersion(version);
      },
      () => {},
    );
  }, [load]);

  const devices = status?.devices ?? [];
  // Built once per status and version, so its time stays put while it is shown.
  const report = useMemo(() => (status === null ? null : buildCompatibilityReport(status, appVersion)), [status, appVersion]);
  return (
    <ScreenColumn>
      <section aria-label={t.title} className="flex flex-col gap-4">
        <PageHeader
          title={t.title}
          subtitle={t.subtitle}
          onBack={onBack}
          actions={
            <RefreshButton label={t.askAgain} spinning={loading} disabled={loading} onClick={() => void load(true)} data-testid="rgb-ask" />
          }
        />

        <p
          data-testid="rgb-gate"
          data-open={String(status?.writes_proven === true)}
          className="tx-grad-note flex items-start gap-3 rounded-2xl border border-white/10 px-5 py-4 text-[12px] leading-6 text-white"
        >
          <Lock size={16} aria-hidden="true" className="mt-1 shrink-0 text-[var(--color-primary)]" />
          <span>{status?.writes_proven === true ? t.gateOpen : t.gateClosed}</span>
        </p>

        {status !== null && showsNotAsked(status) && (
          <p data-testid="rgb-not-asked" className={noteClass}>
            {t.notAskedNote}
          </p>
        )}

        {error !== null && (
          <p
            role="alert"
            data-testid="rgb-error"
            className="rounded-xl border border-[#e5484d]/40 bg-[#e5484d]/10 px-4 py-3 text-[12px] break-words text-[#ff7b7f]"
          >
            {t.errorPrefix}
            <bdi dir="auto" className={monoFontClass}>
              {error}
            </bdi>
          </p>
        )}

        {status === null && (
          <p data-testid="rgb-loading" className={noteClass}>
            {loading ? t.loadingNote : t.noReportNote}
          </p>
        )}

        {status !== null && devices.length === 0 && (
          <p data-testid="rgb-empty" className={noteClass}>
            {t.emptyNote}
          </p>
        )}

        {devices.length > 0 && status !== null && (
          <>
            <ul className="flex flex-col gap-2" data-testid="rgb-devices">
              {devices.map((device, index) => (
                <LightingDeviceRow key={`${device.id}-${index}`} device={device} writesProven={status.writes_proven === true} />
              ))}
            </ul>
            {showsConfiguredNote(status) && (
              <p data-testid="rgb-configured-note" className={noteClass}>
                {t.configuredNote}
              </p>
            )}
            <p className={noteClass}>{t.otherWritersNote}</p>
          </>
        )}

        {report !== null && <CompatibilityReportBox report={report} />}
      </section>
    </ScreenColumn>
  );
}

export function LightingDeviceRow({ device, writesProven }: { device: RgbDevice; writesProven: boolean }) {
  const Icon = iconOf(device.kind);
  const ids = deviceIds(device);
  const channels = channelText(device);
  return (
    <li
      data-testid="rgb-device"
      data-kind={device.kind}
      data-state={device.state}
      data-id={device.id}
      className="tx-row flex items-start gap-3 rounded-xl border px-4 py-3"
    >
      <span className="mt-0.5 flex size-8 shrink-0 items-center justify-center rounded-lg bg-white/[0.04]">
        <Icon size={16} aria-hidden="true" className="text-[var(--color-primary)]" />
      </span>
      <div className="flex min-w-0 flex-1 flex-col gap-1.5">
        <div className="flex flex-wrap items-center gap-2">
          <span data-testid="rgb-device-title" dir="auto" className="text-[13px] font-semibold break-words text-white">
            {deviceTitle(device)}
          </span>
          <span data-testid="rgb-device-state" className="rounded-full bg-white/[0.06] px-2.5 py-0.5 text-[10px] text-white">
            {stateBadge(device.state)}
          </span>
        </div>
        {/* Each part isolated, so an all-Latin line ("Dynamic Lighting · WinRT / …")
            still runs right to left like the others. */}
        <span className="text-[11px] break-words text-[var(--color-nav)]" data-testid="rgb-device-line">
          <bdi>{kindLabel(device.kind)}</bdi>
          {t.lineJoin}
          <bdi>{transportLabel(device.transport)}</bdi>
          {t.lineJoin}
          <bdi>{sourceLabel(device.source)}</bdi>
          {ids && (
            <>
              {t.lineJoin}
              <bdi dir="ltr" data-testid="rgb-device-ids">
                {ids}
              </bdi>
            </>
          )}
        </span>
        {channels && (
          <span data-testid="rgb-device-channels" className="flex items-center gap-1.5 text-[12px] text-white">
            <Lightbulb size={12} aria-hidden="true" className="text-[var(--color-primary)]" />
            {channels}
          </span>
        )}
        {device.firmware && (
          <span className="text-[12px] text-[var(--color-muted)]" data-testid="rgb-device-firmware">
            {t.firmwarePrefix}
            <bdi dir="ltr" className={monoFontClass}>
              {device.firmware}
            </bdi>
          </span>
        )}
        {device.frame_bytes > 0 && (
          <span className="text-[12px] text-[var(--color-muted)]">{t.frameBytes(toPersianDigits(device.frame_bytes))}</span>
        )}
        <p data-testid="rgb-device-reason" className="text-[12px] leading-6 text-[var(--color-muted)]">
          {reasonText(device.reason)}
        </p>
        {device.probe_error && (
          <span data-testid="rgb-device-error" className="text-[12px] break-words text-[#f5a623]">
            {t.probeErrorPrefix}
            <bdi dir="ltr" className={monoFontClass}>
              {device.probe_error}
            </bdi>
          </span>
        )}
        {device.kind === "aura" && !writesProven && (
          <p
            data-testid="rgb-not-controlled"
            className="rounded-lg border border-dashed border-white/15 px-3 py-2 text-[11px] text-[var(--color-muted)]"
          >
            {t.notControlledNote}
          </p>
        )}
        {device.kind === "aura" && writesProven && (
          <div data-testid="rgb-controls" className="flex flex-col gap-2 rounded-lg bg-white/[0.04] px-3 py-2">
            <span className="text-[11px] text-[var(--color-muted)]">{t.effectsNote}</span>
            <div className="flex flex-wrap gap-2">
              {t.effects.map((effect) => (
                <button
                  key={effect.id}
                  type="button"
                  disabled
                  data-testid="rgb-effect"
                  data-effect={effect.id}
                  className={pillButtonClass}
                >
                  {effect.label}
                </button>
              ))}
            </div>
          </div>
        )}
      </div>
    </li>
  );
}

type CopyLook = "idle" | "copied" | "failed";

function CompatibilityReportBox({ report }: { report: string }) {
  const [look, setLook] = useState<CopyLook>("idle");
  const [shownFor, setShownFor] = useState(report);
  // A new report text puts the box back to its first look.
  if (shownFor !== report) {
    setShownFor(report);
    setLook("idle");
  }
  const copy = async () => {
    const ok = await copyReportText(report);
    setLook(ok ? "copied" : "failed");
  };
  return (
    <section data-testid="rgb-report" className="tx-panel flex flex-col gap-3 p-5">
      <h2 className="text-[14px] font-semibold text-white">{t.reportHeading}</h2>
      <p className="text-[12px] leading-6 text-[var(--color-muted)]">
        {t.reportExplanationBefore}
        <bdi dir="ltr" data-testid="rgb-support-handle">
          {supportChatHandle}
        </bdi>
        {t.reportExplanationAfter}
      </p>
      <textarea
        data-testid="rgb-report-text"
        aria-label={t.reportLabel}
        readOnly
        rows={10}
        dir="ltr"
        value={report}
        className={`${monoFontClass} resize-y rounded-xl text-left [unicode-bidi:plaintext] border border-white/10 bg-black/30 px-3 py-2 text-[11px] leading-5 text-white`}
      />
      <div className="flex flex-wrap items-center gap-3">
        <button type="button" data-testid="rgb-report-copy" className={pillButtonClass} onClick={() => void copy()}>
          {look === "copied" ? t.copied : t.copyReport}
        </button>
        {look === "failed" && (
          <span role="alert" data-testid="rgb-copy-failed" className="text-[12px] text-[#f5a623]">
            {t.copyFailed}
          </span>
        )}
      </div>
    </section>
  );
}
