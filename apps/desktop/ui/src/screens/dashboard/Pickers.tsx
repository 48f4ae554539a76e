import { toPersianDigits } from "../../shared/format";
import { onRadioKey, radioTabIndex } from "../../shared/radioKeys";
import type { KnownApp, PowerPlan, TimerChoice, TimerOption } from "../../shared/types";
import { toggledAppSelection } from "./groupView";
import { appsPicker, powerPicker, timerPicker } from "./texts";

// Options stay focusable while disabled (aria-disabled, not disabled): a
// choice made with the arrow keys keeps the focus while its command runs.
const optionClass = (selected: boolean) =>
  [
    "flex flex-col items-start gap-0.5 rounded-xl border px-3 py-2 text-start transition aria-disabled:cursor-not-allowed aria-disabled:opacity-60",
    selected ? "tx-edge-45 tx-tint-10" : "border-white/10 bg-white/[0.03] hover:border-white/20",
  ].join(" ");

export interface TimerPickerProps {
  options: readonly TimerOption[];
  timer: string;
  disabled: boolean;
  onChange: (choice: TimerChoice) => void;
}

export function TimerPicker({ options, timer, disabled, onChange }: TimerPickerProps) {
  const selected = options.find((o) => o.key === timer);
  const selectedIndex = options.findIndex((o) => o.key === timer);
  return (
    <div role="radiogroup" aria-label={timerPicker.name} className="flex flex-col gap-2" data-testid="timer-picker">
      <p className="text-[11px] font-semibold text-white">{timerPicker.name}</p>
      <div className="grid gap-2 sm:grid-cols-3">
        {options.map((option, index) => {
          const isSelected = option.key === timer;
          return (
            <button
              key={option.key}
              type="button"
              role="radio"
              aria-checked={isSelected}
              tabIndex={radioTabIndex(index, selectedIndex)}
              onKeyDown={(event) =>
                onRadioKey(event, index, options.length, (to) => {
                  if (!disabled) onChange(options[to].key);
                })
              }
              aria-disabled={disabled}
              data-key={option.key}
              onClick={() => {
                if (!disabled && !isSelected) onChange(option.key);
              }}
              className={optionClass(isSelected)}
            >
              <span className={`text-[11.5px] font-semibold ${isSelected ? "text-[var(--color-primary)]" : "text-white"}`}>
                {option.title}
              </span>
              <span className="text-[10.5px] text-[var(--color-muted)]">{option.effect}</span>
            </button>
          );
        })}
      </div>
      {selected && <p className="text-[11px] text-[var(--color-muted)]">{timerPicker.current(selected.effect)}</p>}
    </div>
  );
}

// The record lists the active plan first, so the order changes with each
// choice: keyed by GUID (and its occurrence), a plan's button, and the focus
// on it, survives the move.
const planKey = (plans: readonly PowerPlan[], index: number) =>
  `${plans[index].guid}#${plans.slice(0, index).filter((p) => p.guid === plans[index].guid).length}`;

const planName = (plan: PowerPlan) => (plan.name.length > 0 ? plan.name : plan.guid);

export interface PowerPlanPickerProps {
  plans: readonly PowerPlan[];
  active: string;
  disabled: boolean;
  onChange: (guid: string) => void;
}

export function PowerPlanPicker({ plans, active, disabled, onChange }: PowerPlanPickerProps) {
  const selected = plans.find((p) => p.guid === active);
  const selectedIndex = plans.findIndex((p) => p.guid === active);
  return (
    <div role="radiogroup" aria-label={powerPicker.name} className="flex flex-col gap-2" data-testid="power-picker">
      <p className="text-[11px] font-semibold text-white">{powerPicker.heading(toPersianDigits(plans.length))}</p>
      <div className="grid gap-2 sm:grid-cols-2">
        {plans.map((plan, index) => {
          const isSelected = plan.guid === active;
          return (
            <button
              key={planKey(plans, index)}
              type="button"
              role="radio"
              aria-checked={isSelected}
              tabIndex={radioTabIndex(index, selectedIndex)}
              onKeyDown={(event) =>
                onRadioKey(event, index, plans.length, (to) => {
                  if (!disabled) onChange(plans[to].guid);
                })
              }
              aria-disabled={disabled}
              data-guid={plan.guid}
              onClick={() => {
                if (!disabled && !isSelected) onChange(plan.guid);
              }}
              className={optionClass(isSelected)}
            >
              <span className="flex w-full min-w-0 flex-wrap items-center gap-1.5">
                <span
                  dir="auto"
                  className={`min-w-0 break-all text-[11.5px] font-semibold ${isSelected ? "text-[var(--color-primary)]" : "text-white"}`}
                >
                  {planName(plan)}
                </span>
                {plan.own && (
                  <span className="rounded-full bg-white/[0.08] px-2 text-[10px] text-[var(--color-muted)]">{powerPicker.own}</span>
                )}
              </span>
              <span className="text-[10.5px] text-[var(--color-muted)]">{isSelected ? powerPicker.active : powerPicker.choose}</span>
            </button>
          );
        })}
      </div>
      {selected && (
        <p className="break-all text-[11px] text-[var(--color-muted)]">
          {powerPicker.currentLead}
          <bdi>{planName(selected)}</bdi>
          {powerPicker.currentEnd}
        </p>
      )}
    </div>
  );
}

export interface AppsPickerProps {
  known: readonly KnownApp[];
  selection: readonly string[];
  disabled: boolean;
  onChange: (selected: string[]) => void;
}

export function AppsPicker({ known, selection, disabled, onChange }: AppsPickerProps) {
  const installed = known.filter((app) => app.installed);
  if (installed.length === 0) {
    return (
      <p className="text-[11px] text-[var(--color-muted)]" data-testid="apps-picker">
        {appsPicker.none}
      </p>
    );
  }
  return (
    <div role="group" aria-label={appsPicker.name} className="flex flex-col gap-2" data-testid="apps-picker">
      <p className="text-[11px] font-semibold text-white">{appsPicker.name}</p>
      <p className="text-[10.5px] text-[var(--color-muted)]">{appsPicker.hint}</p>
      <div className="grid gap-2 sm:grid-cols-2">
        {installed.map((app) => {
          const checked = selection.includes(app.id);
          return (
            <button
              key={app.id}
              type="button"
              role="checkbox"
              aria-checked={checked}
              aria-label={app.label}
              disabled={disabled}
              data-app={app.id}
              onClick={() => {
                if (!disabled) onChange(toggledAppSelection(selection, app.id));
              }}
              className={[
                "flex items-center gap-2.5 rounded-xl border px-3 py-2 text-start transition disabled:cursor-not-allowed disabled:opacity-60",
                checked ? "" : "border-white/10 bg-white/[0.03] hover:border-white/20",
              ].join(" ")}
              style={checked ? { borderColor: "rgba(61,220,151,0.35)", background: "rgba(61,220,151,0.07)" } : undefined}
            >
              <span
                aria-hidden="true"
                className="flex h-4 w-4 shrink-0 items-center justify-center rounded border border-white/25 text-[11px] leading-none text-[#3ddc97]"
              >
                {checked ? "✓" : ""}
              </span>
              <span className="flex min-w-0 flex-col">
                <span dir="auto" className="text-[11.5px] font-semibold text-white">
                  {app.label}
                </span>
                <span dir="auto" className="text-[10.5px] text-[var(--color-muted)]">
                  {app.setting}
                </span>
              </span>
            </button>
          );
        })}
      </div>
      {selection.length === 0 && <p className="text-[11px] text-[#f5c26b]">{appsPicker.emptySelection}</p>}
      {selection.length < known.length && (
        <button
          type="button"
          disabled={disabled}
          onClick={() => {
            if (!disabled) onChange(known.map((app) => app.id));
          }}
          className="self-start text-[11px] text-[var(--color-primary)] underline-offset-2 hover:underline disabled:cursor-not-allowed disabled:opacity-60"
        >
          {appsPicker.selectAll}
        </button>
      )}
    </div>
  );
}
