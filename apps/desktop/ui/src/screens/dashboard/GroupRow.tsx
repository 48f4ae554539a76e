import { ChevronDown, Gamepad2, Lock } from "lucide-react";
import { useId, type ReactNode } from "react";
import { isolate } from "../../shared/bidi";
import { toPersianDigits } from "../../shared/format";
import { groupInfo } from "../../shared/groupCatalogue";
import { ToggleSwitch } from "../../shared/ToggleSwitch";
import type { Group, Tweak } from "../../shared/types";
import { allTweaksKeys, groupView, nonEmptyText, tweakCategories } from "./groupView";
import { elevation, recommendedBadge, row } from "./texts";

const amberBadge = "rounded-full bg-[#f5a623]/15 px-2 py-0.5 text-[10px] font-semibold text-[#f5c26b]";

export interface GroupRowProps {
  group: Group;
  busy: boolean;
  onMaster: (on: boolean) => void;
  onTweak: (key: string, on: boolean) => void;
  onRelaunch?: () => void;
  extra?: ReactNode;
  wide: boolean;
}

// Shows one group exactly as the last record describes it; every control asks
// the dashboard to send a command.
export function GroupRow({ group, busy, onMaster, onTweak, onRelaunch, extra, wide }: GroupRowProps) {
  const info = groupInfo(group.id);
  const Icon = info.icon;
  const view = groupView(group);
  const titleId = `group-${group.id}-title`;
  const masterId = `group-${group.id}-master`;
  const categories = tweakCategories(group.tweaks);
  const stateText = view.mixed
    ? row.someOn(toPersianDigits(view.k), toPersianDigits(view.h))
    : view.allOn
      ? row.allOn
      : row.allOff;

  return (
    <li
      className={`tx-row flex min-w-0 flex-col gap-3 p-4 ${group.locked ? "opacity-70" : ""} ${wide ? "lg:col-span-2 min-[68.75rem]:col-span-1" : ""}`}
      data-on={group.on}
      data-group={group.id}
    >
      <div className="flex items-center gap-3">
        <span
          className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-xl ${
            group.on ? "tx-grad-tint tx-glow-faint text-white" : "bg-white/[0.06] text-[var(--color-nav)]"
          }`}
        >
          <Icon size={18} aria-hidden="true" />
        </span>
        <div className="flex min-w-0 flex-1 flex-wrap items-center gap-2">
          <span id={titleId} className="text-[14px] font-semibold text-white">
            {info.title}
          </span>
          {group.recommended && (
            <span className="tx-tint-12 rounded-full px-2 py-0.5 text-[10px] font-semibold text-[var(--color-primary)]">
              {recommendedBadge}
            </span>
          )}
        </div>
        <ToggleSwitch
          on={group.on}
          disabled={group.locked}
          labelledBy={titleId}
          onToggle={(next) => {
            if (!busy) onMaster(next);
          }}
        />
      </div>

      <p className="line-clamp-2 min-h-[36px] text-[11.5px] leading-[18px] text-[var(--color-muted)]">{info.subtitle}</p>

      {group.preset !== null && (
        <p className="flex items-start gap-1.5 text-[11px] leading-[18px] text-[var(--color-primary)]" data-group-preset={group.preset.game}>
          <Gamepad2 size={13} aria-hidden="true" className="mt-[2px] shrink-0" />
          <span className="min-w-0">{row.heldByPreset(isolate(group.preset.name))}</span>
        </p>
      )}

      {view.mixed && (
        <p className="flex items-center gap-1.5 text-[11px] text-[#f5c26b]" data-testid="mixed-note">
          <span aria-hidden="true" className="h-1.5 w-1.5 shrink-0 rounded-full bg-[#f5c26b]" />
          {row.mixed(toPersianDigits(view.h - view.k), toPersianDigits(view.h))}
        </p>
      )}

      {nonEmptyText(group.reason) && (
        <div className="flex flex-wrap items-center gap-2">
          <p
            className="flex min-w-0 items-center gap-1.5 rounded-lg bg-white/[0.04] px-2.5 py-1.5 text-[11px] text-[var(--color-nav)]"
            data-testid="group-reason"
          >
            {group.locked && <Lock size={12} aria-hidden="true" className="shrink-0" data-testid="reason-lock" />}
            <span className="min-w-0">{group.reason}</span>
          </p>
          {group.needs_admin && onRelaunch && (
            <button
              type="button"
              disabled={busy}
              onClick={onRelaunch}
              className="inline-flex min-h-7 items-center rounded-full border border-[#f5a623]/40 bg-[#f5a623]/10 px-3 text-[11px] font-semibold text-[#f5c26b] transition hover:bg-[#f5a623]/20 disabled:cursor-not-allowed disabled:opacity-50"
            >
              {elevation.groupRelaunch}
            </button>
          )}
        </div>
      )}

      {extra}

      {group.tweaks.length > 0 && (
        <details className="group/tweaks">
          <summary className="flex cursor-pointer list-none flex-wrap items-center gap-2 text-[11.5px] text-[var(--color-primary)] [&::-webkit-details-marker]:hidden">
            {/* The native marker is hidden: the chevron turns while the list is open. */}
            <ChevronDown
              size={14}
              aria-hidden="true"
              data-testid="tweaks-chevron"
              className="shrink-0 transition-transform duration-300 group-open/tweaks:rotate-180"
            />
            <span>{row.summary(toPersianDigits(group.tweaks.length))}</span>
            {view.risky > 0 && <span className={amberBadge}>{row.riskyCount(toPersianDigits(view.risky))}</span>}
          </summary>
          <div className="mt-3 flex flex-col gap-3">
            {view.h > 1 && (
              <div className="flex items-center gap-3 rounded-xl bg-white/[0.04] px-3 py-2">
                <span id={masterId} className="text-[11.5px] font-semibold text-white">
                  {row.allTweaks}
                </span>
                <span className="flex-1 text-[11px] text-[var(--color-muted)]" data-testid="all-tweaks-state">
                  {stateText}
                </span>
                <ToggleSwitch
                  on={view.allOn}
                  disabled={!group.on || busy}
                  labelledBy={masterId}
                  onToggle={(target) => {
                    for (const key of allTweaksKeys(group, target)) onTweak(key, target);
                  }}
                />
              </div>
            )}
            {categories.length > 1 ? (
              categories.map((category) => (
                <div key={category.id} className="flex flex-col gap-1.5">
                  <p className="text-[10.5px] font-semibold text-[var(--color-nav)]">{category.label ?? row.otherCategory}</p>
                  <TweakList tweaks={category.tweaks} group={group} busy={busy} onTweak={onTweak} />
                </div>
              ))
            ) : (
              <TweakList tweaks={group.tweaks} group={group} busy={busy} onTweak={onTweak} />
            )}
          </div>
        </details>
      )}
    </li>
  );
}

interface TweakListProps {
  tweaks: readonly Tweak[];
  group: Group;
  busy: boolean;
  onTweak: (key: string, on: boolean) => void;
}

function TweakList({ tweaks, group, busy, onTweak }: TweakListProps) {
  return (
    <ul className="flex flex-col gap-2 border-s border-white/10 ps-3">
      {tweaks.map((tweak, index) => (
        <TweakRow key={`${tweak.key ?? "none"}-${index}`} tweak={tweak} groupOn={group.on} busy={busy} onTweak={onTweak} />
      ))}
    </ul>
  );
}

interface TweakRowProps {
  tweak: Tweak;
  groupOn: boolean;
  busy: boolean;
  onTweak: (key: string, on: boolean) => void;
}

export function TweakRow({ tweak, groupOn, busy, onTweak }: TweakRowProps) {
  // Keys may hold blanks, which an id list cannot name, so the switch is
  // labelled by an inner element of its own.
  const labelId = useId();
  const key = tweak.key;
  return (
    <li className="flex items-start gap-3 text-[11.5px] text-[var(--color-muted)]" data-tweak={key ?? ""}>
      <div className="min-w-0 flex-1">
        <p>
          <span id={key !== null ? `tweak-${key}` : undefined} className="text-white/90">
            <span id={labelId}>{tweak.title}</span>
          </span>
          {tweak.impact === "risky" && <span className={`${amberBadge} ms-1.5`}>{row.risky}</span>}
          {row.effectSeparator}
          {tweak.effect}
        </p>
        {nonEmptyText(tweak.note) && <p className="mt-0.5 text-[10.5px] text-[#f5c26b]">{tweak.note}</p>}
      </div>
      {tweak.available && key !== null && (
        <ToggleSwitch
          on={tweak.on}
          disabled={!groupOn || busy}
          labelledBy={labelId}
          onToggle={(next) => onTweak(key, next)}
        />
      )}
    </li>
  );
}
