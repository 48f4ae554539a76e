import { CheckCircle2, Eraser, HardDrive, ShieldAlert, Undo2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import * as commands from "../../shared/commands";
import { monoFontClass } from "../../shared/fonts";
import { formatAge, formatClock, toPersianDigits } from "../../shared/format";
import { groupInfo } from "../../shared/groupCatalogue";
import { PageHeader, RefreshButton, ScreenColumn } from "../../shared/PageHeader";
import { errorText } from "../../shared/transport";
import type { CleanReport, CleanStatus, TargetReport } from "../../shared/types";
import type { CleanHistoryScreenProps } from "../../shell/screenProps";
import {
  cleanButtonText,
  cleanStateLabel,
  diskTotalLine,
  showsEmptyNote,
  showsFailedDetail,
  showsLastClean,
  targetSize,
} from "./cleanView";
import * as t from "./texts";

const sectionClass = "tx-panel flex flex-col gap-3 p-5";
const headingClass = "flex items-center gap-2 text-[14px] font-semibold text-white";
const chipClass = "rounded-full bg-white/[0.06] px-2.5 py-1 font-mono text-[11px] text-white";
const amberClass = "text-[12px] text-[#f5a623]";
const actionClass =
  "inline-flex min-h-9 items-center gap-1.5 rounded-full px-4 text-[12px] font-semibold text-white transition disabled:cursor-not-allowed disabled:opacity-50";
const primaryAction = `${actionClass} tx-grad-b`;
const quietAction = `${actionClass} bg-white/[0.06] hover:bg-white/[0.12]`;

const sizeFontClass = monoFontClass;

const nowSeconds = () => Math.floor(Date.now() / 1000);

export function CleanHistoryScreen({ onStatus, onBack }: CleanHistoryScreenProps) {
  const [status, setStatus] = useState<CleanStatus | null>(null);
  const [disk, setDisk] = useState<CleanReport | null>(null);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState(false);
  const [diskBusy, setDiskBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Answers that arrive after the screen has gone away are dropped.
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const fail = useCallback((e: unknown) => {
    if (alive.current) setError(errorText(e));
  }, []);

  const scan = useCallback(async () => {
    setDiskBusy(true);
    try {
      const report = await commands.diskScan();
      if (!alive.current) return;
      setDisk(report);
      setError(null);
    } catch (e) {
      fail(e);
    } finally {
      if (alive.current) setDiskBusy(false);
    }
  }, [fail]);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const next = await commands.cleanStatus();
      if (!alive.current) return;
      setStatus(next);
      setError(null);
    } catch (e) {
      fail(e);
    } finally {
      if (alive.current) setLoading(false);
    }
    if (alive.current) await scan();
  }, [fail, scan]);

  useEffect(() => {
    void load();
  }, [load]);

  const restoreServices = async () => {
    setBusy(true);
    try {
      const next = await commands.cleanRestore();
      if (!alive.current) return;
      setStatus(next);
      setError(null);
    } catch (e) {
      fail(e);
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const revertGroup = async (id: string) => {
    setBusy(true);
    try {
      const dashboard = await commands.groupSet(id, false);
      // The machine changed whether or not the screen is still shown.
      onStatus(dashboard);
      if (!alive.current) return;
      const next = await commands.cleanStatus();
      if (!alive.current) return;
      setStatus(next);
      setError(null);
    } catch (e) {
      fail(e);
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const clean = async () => {
    setDiskBusy(true);
    try {
      const report = await commands.diskClean();
      if (!alive.current) return;
      setDisk(report);
      setConfirming(false);
      setError(null);
    } catch (e) {
      fail(e);
    } finally {
      if (alive.current) setDiskBusy(false);
    }
  };

  const rescan = () => {
    setConfirming(false);
    void scan();
  };

  const now = nowSeconds();
  const last = status?.last ?? null;
  const heldGroups = status?.groups ?? [];

  return (
    <ScreenColumn>
      <div className="flex flex-col gap-5">
        <PageHeader
          title={t.title}
          subtitle={t.subtitle}
          onBack={onBack}
          actions={
            <RefreshButton
              label={t.refresh}
              spinning={loading}
              disabled={loading || busy}
              onClick={() => void load()}
              data-clean-refresh="true"
            />
          }
        />

        {error !== null && (
          <p
            role="alert"
            dir="auto"
            data-clean-error="true"
            className="rounded-xl border border-[#e5484d]/40 bg-[#e5484d]/10 px-4 py-3 text-[12px] break-words whitespace-pre-wrap text-[#ff7b7f]"
          >
            {error}
          </p>
        )}

        {showsEmptyNote(status) && (
          <p data-clean-empty="true" className="tx-panel px-5 py-4 text-[12px] leading-6 text-[var(--color-muted)]">
            {t.emptyNote}
          </p>
        )}

        {last !== null && showsLastClean(status) && (
          <section className={sectionClass} aria-labelledby="clean-last-title" data-clean-last={last.state}>
            <h2 id="clean-last-title" className={headingClass}>
              <Eraser size={16} aria-hidden="true" className="text-[var(--color-primary)]" />
              {t.lastTitle}
            </h2>
            <p className="text-[12px] text-[var(--color-muted)]">
              {[cleanStateLabel(last.state), formatClock(last.at), formatAge(now - last.at)].join(t.lineJoin)}
            </p>
            {last.services.length > 0 && (
              <ul className="flex flex-wrap gap-1.5" data-clean-services="true">
                {last.services.map((name, i) => (
                  <li key={`${name}-${i}`} className={chipClass} dir="ltr">
                    {name}
                  </li>
                ))}
              </ul>
            )}
            {showsFailedDetail(status) && (
              <div className="flex flex-col gap-1" data-clean-detail="true">
                <p className={amberClass}>{t.failedDetail}</p>
                <p className="font-mono text-[11px] break-words text-[var(--color-muted)]" dir="ltr">
                  {last.reason}
                </p>
              </div>
            )}
          </section>
        )}

        {status?.pending && (
          <section
            className={`${sectionClass} tx-panel-amber`}
            aria-labelledby="clean-pending-title"
            data-clean-pending="true"
          >
            <h2 id="clean-pending-title" className={headingClass}>
              <ShieldAlert size={16} aria-hidden="true" className="text-[#f5a623]" />
              {t.pendingTitle(toPersianDigits(status.stopped.length))}
            </h2>
            {status.stopped.length > 0 && (
              <ul className="flex flex-wrap gap-1.5">
                {status.stopped.map((name, i) => (
                  <li key={`${name}-${i}`} className={chipClass} dir="ltr">
                    {name}
                  </li>
                ))}
              </ul>
            )}
            <div>
              <button
                type="button"
                className={primaryAction}
                disabled={busy || !status.elevated}
                onClick={() => void restoreServices()}
                data-clean-restore="services"
              >
                <Undo2 size={14} aria-hidden="true" />
                {t.restoreServices}
              </button>
            </div>
            {!status.elevated && <p className={amberClass}>{t.restoreNeedsAdmin}</p>}
          </section>
        )}

        <DiskSection
          disk={disk}
          diskBusy={diskBusy}
          confirming={confirming}
          onAsk={() => setConfirming(true)}
          onCancel={() => setConfirming(false)}
          onClean={() => void clean()}
          onRescan={rescan}
        />

        <section className={sectionClass} aria-labelledby="clean-groups-title">
          <h2 id="clean-groups-title" className={headingClass}>
            <Undo2 size={16} aria-hidden="true" className="text-[var(--color-primary)]" />
            {t.groupsTitle}
          </h2>
          {heldGroups.length === 0 ? (
            <p data-clean-groups="none" className="text-[12px] text-[var(--color-muted)]">
              {t.groupsNone}
            </p>
          ) : (
            <ul data-clean-groups="held" className="flex flex-col gap-2">
              {heldGroups.map((group) => (
                <li
                  key={group.id}
                  data-clean-group={group.id}
                  className="tx-row flex flex-wrap items-center gap-3 rounded-xl border px-4 py-3"
                >
                  <div className="flex min-w-0 flex-1 flex-col gap-1">
                    <span className="text-[13px] font-semibold text-white">{groupInfo(group.id).title}</span>
                    <span className="flex items-center gap-1.5 text-[11px] text-[var(--color-muted)]">
                      <CheckCircle2 size={13} aria-hidden="true" className="text-[#3ddc97]" />
                      {formatAge(group.age_secs)}
                    </span>
                  </div>
                  <button
                    type="button"
                    className={quietAction}
                    disabled={busy}
                    onClick={() => void revertGroup(group.id)}
                    data-clean-restore={group.id}
                  >
                    <Undo2 size={14} aria-hidden="true" />
                    {t.revert}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
    </ScreenColumn>
  );
}

interface DiskSectionProps {
  disk: CleanReport | null;
  diskBusy: boolean;
  confirming: boolean;
  onAsk: () => void;
  onCancel: () => void;
  onClean: () => void;
  onRescan: () => void;
}

function DiskSection({ disk, diskBusy, confirming, onAsk, onCancel, onClean, onRescan }: DiskSectionProps) {
  const mode = disk === null ? "none" : disk.dry_run ? "scan" : "clean";
  const rescanButton = (hook: Record<string, string>) => (
    <RefreshButton
      label={t.rescan}
      spinning={diskBusy}
      disabled={diskBusy}
      onClick={onRescan}
      iconSize={14}
      className={quietAction}
      {...hook}
    />
  );
  return (
    <section
      className={sectionClass}
      aria-labelledby="clean-disk-title"
      aria-busy={diskBusy}
      data-disk-report={mode}
      data-disk-busy={diskBusy ? "true" : "false"}
    >
      <h2 id="clean-disk-title" className={headingClass}>
        <HardDrive size={16} aria-hidden="true" className="text-[var(--color-primary)]" />
        {t.diskTitle}
      </h2>
      <p className="text-[12px] leading-6 text-[var(--color-muted)]">{t.diskNote}</p>
      {disk === null ? (
        <p data-disk-empty="true" className="text-[12px] text-[var(--color-muted)]">
          {diskBusy ? t.diskMeasuring : t.diskNoReport}
        </p>
      ) : (
        <>
          <p data-disk-total={disk.dry_run ? "scan" : "clean"} className="text-[14px] font-semibold text-white">
            {diskTotalLine(disk)}
          </p>
          <ul data-disk-targets="true" className="flex flex-col gap-2">
            {disk.targets.map((target) => (
              <TargetRow key={target.id} target={target} dryRun={disk.dry_run} />
            ))}
          </ul>
          <div className="flex flex-wrap items-center gap-2">
            {!disk.dry_run ? (
              rescanButton({ "data-disk-scan": "true" })
            ) : confirming ? (
              <div className="flex flex-wrap items-center gap-2" data-disk-confirm="true">
                <button type="button" className={primaryAction} disabled={diskBusy} onClick={onClean} data-disk-clean="true">
                  <Eraser size={14} aria-hidden="true" className={diskBusy ? "animate-pulse" : undefined} />
                  {t.confirmClean}
                </button>
                <button type="button" className={quietAction} disabled={diskBusy} onClick={onCancel} data-disk-cancel="true">
                  {t.cancel}
                </button>
              </div>
            ) : (
              <>
                <button
                  type="button"
                  className={primaryAction}
                  disabled={diskBusy || disk.files === 0}
                  onClick={onAsk}
                  data-disk-ask="true"
                >
                  <Eraser size={14} aria-hidden="true" />
                  {cleanButtonText(disk)}
                </button>
                {rescanButton({ "data-disk-rescan": "true" })}
              </>
            )}
          </div>
        </>
      )}
    </section>
  );
}

function TargetRow({ target, dryRun }: { target: TargetReport; dryRun: boolean }) {
  return (
    <li data-disk-target={target.id} className="flex flex-col gap-1 rounded-xl bg-white/[0.025] px-4 py-3">
      <div className="flex items-baseline justify-between gap-3">
        <span className="text-[13px] text-white">{target.title_fa}</span>
        <span data-disk-size={target.id} className={`shrink-0 text-[12px] text-white tabular-nums ${sizeFontClass}`}>
          {targetSize(target, dryRun)}
        </span>
      </div>
      <p className="text-[11px] leading-5 text-[var(--color-muted)]">{target.note_fa}</p>
      {target.failed > 0 && (
        <p data-disk-failed={target.id} className={amberClass}>
          {t.targetFailed(toPersianDigits(target.failed))}
        </p>
      )}
      {target.skipped !== null && target.skipped !== "" && (
        <p data-disk-skipped={target.id} className={amberClass}>
          {target.skipped}
        </p>
      )}
    </li>
  );
}
