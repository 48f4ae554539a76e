import {
  AppWindow,
  Clock,
  Cog,
  Eraser,
  Gamepad2,
  Gauge,
  HardDrive,
  SlidersHorizontal,
  Sparkles,
  Timer,
  Undo2,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import * as commands from "../../shared/commands";
import { PageHeader, RefreshButton, ScreenColumn } from "../../shared/PageHeader";
import { errorText } from "../../shared/transport";
import type { ActivityItem } from "../../shared/types";
import type { ActivityScreenProps } from "../../shell/screenProps";
import {
  activityCountLine,
  activityOrder,
  activitySourceLabel,
  activityText,
  activityWhen,
  type ActivityLookups,
} from "./activityView";
import * as t from "./texts";

const kindIcons: Record<string, LucideIcon> = {
  group: Cog,
  preset: Gamepad2,
  clean: Eraser,
  restore_point: Undo2,
  disk: HardDrive,
  timer: Timer,
  power_plan: Gauge,
  apps: AppWindow,
  tweaks: SlidersHorizontal,
  auto: Sparkles,
};

const iconOf = (kind: string) => (Object.hasOwn(kindIcons, kind) ? kindIcons[kind] : Cog);

export function ActivityScreen({ status, onBack }: ActivityScreenProps) {
  const [feed, setFeed] = useState<ActivityItem[] | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const next = await commands.activityFeed();
      if (!alive.current) return;
      setFeed(Array.isArray(next) ? next : []);
      setError(null);
    } catch (e) {
      if (alive.current) setError(errorText(e));
    } finally {
      if (alive.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const now = Date.now() / 1000;
  const lookups: ActivityLookups = { timerOptions: status.timer_options ?? [], powerPlans: status.power_plans ?? [] };

  return (
    <ScreenColumn>
      <div className="flex flex-col gap-5">
        <PageHeader
          title={t.title}
          subtitle={t.subtitle}
          onBack={onBack}
          actions={
            <RefreshButton label={t.refresh} spinning={loading} disabled={loading} onClick={() => void load()} data-activity-refresh="true" />
          }
        />

        {error !== null && (
          <p
            role="alert"
            dir="auto"
            data-activity-error="true"
            className="rounded-xl border border-[#e5484d]/40 bg-[#e5484d]/10 px-4 py-3 text-[12px] break-words whitespace-pre-wrap text-[#ff7b7f]"
          >
            {error}
          </p>
        )}

        {feed === null && loading && (
          <p data-activity-loading="true" className="tx-panel px-5 py-4 text-[12px] text-[var(--color-muted)]">
            {t.loadingNote}
          </p>
        )}

        {feed !== null && feed.length === 0 && (
          <p data-activity-empty="true" className="tx-panel px-5 py-4 text-[12px] leading-6 text-[var(--color-muted)]">
            {t.emptyNote}
          </p>
        )}

        {feed !== null && feed.length > 0 && (
          <>
            <p data-activity-count={feed.length} className="flex items-center gap-2 text-[12px] text-[var(--color-muted)]">
              <Clock size={14} aria-hidden="true" />
              {activityCountLine(feed)}
            </p>
            <ol aria-label={t.listLabel} data-activity-feed="true" className="flex flex-col gap-2">
              {activityOrder(feed).map((item, index) => (
                <ActivityEntry key={`${item.id}-${index}`} item={item} lookups={lookups} now={now} />
              ))}
            </ol>
          </>
        )}
      </div>
    </ScreenColumn>
  );
}

function ActivityEntry({ item, lookups, now }: { item: ActivityItem; lookups: ActivityLookups; now: number }) {
  const Icon = iconOf(item.kind);
  const text = activityText(item, lookups);
  return (
    <li
      className="tx-row flex items-start gap-3 rounded-xl border px-4 py-3"
      data-activity={item.kind}
      data-activity-id={item.id}
      data-source={item.source}
      data-at={item.at}
      data-precision={item.precision}
    >
      <span className="mt-0.5 flex size-8 shrink-0 items-center justify-center rounded-lg bg-white/[0.04]">
        <Icon size={16} aria-hidden="true" className="text-[var(--color-primary)]" />
      </span>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="text-[13px] font-semibold break-words text-white" data-activity-title="true">
          {text.title}
        </span>
        {text.detail !== null && (
          <span className="text-[12px] break-words text-[var(--color-muted)]" data-activity-detail="true">
            {text.detail}
            {text.code !== undefined && <bdi dir="ltr">{text.code}</bdi>}
          </span>
        )}
        <span className="text-[11px] text-[var(--color-nav)]">
          <span data-activity-when={item.precision}>{activityWhen(item, now)}</span>
          {t.lineJoin}
          <span data-activity-record={item.source}>{activitySourceLabel(item.source)}</span>
          {item.precision === "file" && (
            <>
              {t.lineJoin}
              {t.fileTimeNote}
            </>
          )}
        </span>
      </div>
    </li>
  );
}
