import { ChevronDown, Send, Settings2, Sparkles, Trash } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import * as commands from "../../shared/commands";
import { errorText } from "../../shared/transport";
import type { AssistantAction, AssistantStatus, DashboardStatus } from "../../shared/types";
import type { ReplaceStatus } from "../../shell/screenProps";
import * as texts from "./assistantTexts";

// One line of the conversation. Assistant messages that carry an answer of
// the back end keep its source, notice and actions; the panel's own carry
// none, but a failure's reason as the back end gave it.
export type PanelMessage =
  | { role: "user"; text: string }
  | {
      role: "assistant";
      text: string;
      reason?: string;
      source?: string;
      notice?: string | null;
      actions?: AssistantAction[];
    };

// The message of a save the back end refused or could not make: the form
// stays open, and what it says is why.
export function saveFailure(error: unknown): PanelMessage {
  const reason = errorText(error);
  return reason === "" ? { role: "assistant", text: texts.saveFailed } : { role: "assistant", text: texts.saveFailedLead, reason };
}

// The model's name, or none when the local answers are used.
export function configuredModel(status: AssistantStatus | null): string | null {
  return status && status.configured === true ? String(status.model) : null;
}

// A message lays itself out by its own first strong letter, so a question in
// Latin letters reads left to right; a suggested question is a Persian
// sentence that may begin with a Latin word ("RGB …") and keeps the page's
// direction.
export function messageDirection(message: PanelMessage): "auto" | "rtl" {
  return message.role === "user" && texts.suggestions.includes(message.text) ? "rtl" : "auto";
}

export function sourceLine(source: string | undefined): string | null {
  if (source === "local") return texts.sourceLocal;
  if (source === "model") return texts.sourceModel;
  return null;
}

const field =
  "min-h-10 w-full rounded-xl border border-white/10 bg-[#111123] px-3 text-[12px] text-white outline-none focus:border-[var(--color-primary)]";

interface SettingsFieldProps {
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  testId: string;
  secret?: boolean;
}

// One labelled left-to-right input of the settings form; a secret one is a
// password field the browser does not offer to fill.
function SettingsField({ label, value, placeholder, onChange, testId, secret = false }: SettingsFieldProps) {
  return (
    <label className="flex flex-col gap-1 text-[11px] text-[var(--color-muted)]">
      {label}
      <input
        type={secret ? "password" : "text"}
        dir="ltr"
        autoComplete={secret ? "off" : undefined}
        value={value}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className={field}
        data-testid={testId}
      />
    </label>
  );
}

// The assistant card of the dashboard's side column. The conversation lives
// here alone and is gone with the panel. Replies come from a remote model, so
// they are shown as text only, never as markup.
export function AssistantPanel({ onStatus }: { onStatus: ReplaceStatus }) {
  const [open, setOpen] = useState(false);
  const [status, setStatus] = useState<AssistantStatus | null>(null);
  const [messages, setMessages] = useState<PanelMessage[]>([]);
  const [questionField, setQuestionField] = useState("");
  const [asking, setAsking] = useState(false);
  const [applying, setApplying] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [baseUrlField, setBaseUrlField] = useState("");
  const [modelField, setModelField] = useState("");
  const [keyField, setKeyField] = useState("");
  const alive = useRef(true);
  // Guards read by the handlers: a second click in the same frame sees the
  // call already in flight.
  const askingNow = useRef(false);
  const applyingNow = useRef(false);
  const statusRequested = useRef(false);
  const questionInput = useRef<HTMLInputElement>(null);
  // Set when an answer is shown: the field was disabled while it came, which
  // took the keyboard focus away.
  const refocus = useRef(false);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    if (!open || status !== null || statusRequested.current) return;
    statusRequested.current = true;
    commands
      .assistantStatus()
      .then(
        (answer) => {
          if (alive.current) setStatus(answer);
        },
        () => {},
      )
      .finally(() => {
        statusRequested.current = false;
      });
  }, [open, status]);

  const say = (message: PanelMessage) => {
    if (alive.current) setMessages((list) => [...list, message]);
  };

  // Runs once the field is enabled again. Focus the user moved elsewhere
  // meanwhile stays where it is.
  useEffect(() => {
    if (asking || !refocus.current) return;
    refocus.current = false;
    const focused = document.activeElement;
    if (focused === null || focused === document.body) questionInput.current?.focus();
  }, [asking]);

  function ask(text: string) {
    const question = text.trim();
    if (question === "" || askingNow.current) return;
    askingNow.current = true;
    setQuestionField("");
    say({ role: "user", text: question });
    setAsking(true);
    commands
      .assistantAsk(question)
      .then(
        (reply) =>
          say({
            role: "assistant",
            text: typeof reply.message === "string" ? reply.message : "",
            source: reply.source,
            notice: reply.notice,
            actions: Array.isArray(reply.actions) ? reply.actions : [],
          }),
        () => say({ role: "assistant", text: texts.askFailed }),
      )
      .finally(() => {
        askingNow.current = false;
        refocus.current = true;
        if (alive.current) setAsking(false);
      });
  }

  function apply(action: AssistantAction) {
    if (applyingNow.current) return;
    applyingNow.current = true;
    setApplying(true);
    let send: Promise<DashboardStatus> | null = null;
    if (action.action === "boost") send = commands.boostSet(action.on);
    else if (action.action === "set_group" && typeof action.id === "string" && action.id !== "")
      send = commands.groupSet(action.id, action.on);
    const done = () => {
      applyingNow.current = false;
      if (alive.current) setApplying(false);
    };
    if (send === null) {
      say({ role: "assistant", text: texts.unsupported });
      done();
      return;
    }
    send
      .then(
        (answer) => {
          onStatus(answer);
          say({ role: "assistant", text: texts.applied(action.label) });
        },
        () => say({ role: "assistant", text: texts.applyFailed }),
      )
      .finally(done);
  }

  function save() {
    commands.assistantConfigure(baseUrlField, modelField, keyField).then(
      (answer) => {
        if (!alive.current) return;
        setStatus(answer);
        setSettingsOpen(false);
        setKeyField("");
        say({ role: "assistant", text: answer.configured === true ? texts.savedConfigured : texts.savedIncomplete });
      },
      (error: unknown) => say(saveFailure(error)),
    );
  }

  function forget() {
    commands.assistantForget().then(
      (answer) => {
        if (!alive.current) return;
        setStatus(answer);
        setSettingsOpen(false);
        say({ role: "assistant", text: texts.forgotten });
      },
      () => say({ role: "assistant", text: texts.forgetFailed }),
    );
  }

  function onQuestionKey(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      ask(questionField);
    }
  }

  return (
    <section className="tx-row flex flex-col p-4" aria-labelledby="assistant-label" data-testid="assistant-panel">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-3 text-start"
        data-testid="assistant-header"
      >
        <Sparkles size={20} aria-hidden="true" className="shrink-0 text-[var(--color-primary)]" />
        <span className="flex min-w-0 flex-1 flex-col">
          <span id="assistant-label" className="truncate text-[14px] font-semibold text-white">
            {texts.title}
          </span>
          <span
            className="line-clamp-2 min-h-[2lh] text-[11.5px] leading-[1.5] text-[var(--color-muted)]"
            data-testid="assistant-status"
          >
            {configuredModel(status) === null ? (
              texts.statusLocal
            ) : (
              <>
                {texts.statusModel}
                <bdi>{configuredModel(status)}</bdi>
              </>
            )}
          </span>
        </span>
        <ChevronDown
          size={16}
          aria-hidden="true"
          className={`shrink-0 text-[var(--color-nav)] transition-transform duration-300 ${open ? "rotate-180" : ""}`}
        />
      </button>

      {open && (
        <div className="mt-4 flex flex-col gap-3" data-testid="assistant-body">
          {messages.length === 0 ? (
            <p className="text-[12px] leading-[1.7] text-[var(--color-muted)]">{texts.intro}</p>
          ) : (
            <ol aria-live="polite" className="flex flex-col gap-2" data-testid="assistant-messages">
              {messages.map((m, index) => (
                <li
                  key={index}
                  data-role={m.role}
                  className={`whitespace-pre-wrap break-words rounded-2xl px-3 py-2 text-[12px] leading-[1.7] ${
                    m.role === "user" ? "bg-[#111123] text-white" : "border border-[var(--color-border)] text-[var(--color-muted)]"
                  }`}
                >
                  <span dir={messageDirection(m)} className="block" data-testid="message-text">
                    {m.text}
                    {m.role === "assistant" && m.reason !== undefined && <bdi>{m.reason}</bdi>}
                  </span>
                  {m.role === "assistant" && sourceLine(m.source) !== null && (
                    <span className="mt-1 block text-[10px] text-[var(--color-nav)]" data-testid="message-source">
                      {sourceLine(m.source)}
                    </span>
                  )}
                  {m.role === "assistant" && typeof m.notice === "string" && m.notice !== "" && (
                    <span className="mt-0.5 block text-[10px] text-[var(--color-nav)]" data-testid="message-notice">
                      {m.notice}
                    </span>
                  )}
                  {m.role === "assistant" && m.actions && m.actions.length > 0 && (
                    <span className="mt-2 flex flex-wrap gap-2">
                      {m.actions.map((action, i) => (
                        <button
                          key={i}
                          type="button"
                          disabled={applying}
                          onClick={() => apply(action)}
                          className="rounded-full bg-[var(--color-primary)] px-3 py-1.5 text-[11px] font-semibold text-white transition hover:brightness-110 disabled:cursor-not-allowed disabled:opacity-50"
                          data-testid="assistant-action"
                        >
                          {action.label}
                        </button>
                      ))}
                    </span>
                  )}
                </li>
              ))}
            </ol>
          )}

          {messages.length === 0 && (
            <div className="flex flex-wrap gap-2" data-testid="assistant-suggestions">
              {texts.suggestions.map((text) => (
                <button
                  key={text}
                  type="button"
                  disabled={asking}
                  onClick={() => ask(text)}
                  className="rounded-full border border-white/15 px-3 py-1.5 text-[11px] text-white transition hover:bg-white/[0.06] disabled:opacity-50"
                >
                  {text}
                </button>
              ))}
            </div>
          )}

          <div className="flex items-center gap-2">
            <input
              ref={questionInput}
              type="text"
              aria-label={texts.questionLabel}
              placeholder={texts.questionPlaceholder}
              value={questionField}
              disabled={asking}
              onChange={(e) => setQuestionField(e.target.value)}
              onKeyDown={onQuestionKey}
              className="min-h-11 min-w-0 flex-1 rounded-full border border-white/10 bg-[#111123] px-4 text-[12px] text-white outline-none placeholder:text-[var(--color-nav)] focus:border-[var(--color-primary)] disabled:opacity-60"
              data-testid="assistant-question"
            />
            <button
              type="button"
              aria-label={texts.send}
              disabled={asking || questionField.trim() === ""}
              onClick={() => ask(questionField)}
              className="flex h-11 w-11 shrink-0 items-center justify-center rounded-full bg-[var(--color-primary)] text-white transition hover:brightness-110 disabled:cursor-not-allowed disabled:opacity-50"
              data-testid="assistant-send"
            >
              <Send size={16} aria-hidden="true" className="-scale-x-100" />
            </button>
          </div>

          <button
            type="button"
            aria-expanded={settingsOpen}
            onClick={() => setSettingsOpen((o) => !o)}
            className="inline-flex items-center gap-1.5 self-start text-[11.5px] text-[var(--color-primary)] hover:underline"
            data-testid="assistant-settings-toggle"
          >
            <Settings2 size={14} aria-hidden="true" />
            {texts.settings}
          </button>

          {settingsOpen && (
            <div className="flex flex-col gap-2.5 rounded-2xl border border-[var(--color-border)] p-3" data-testid="assistant-settings">
              <SettingsField
                label={texts.baseUrlLabel}
                value={baseUrlField}
                placeholder={texts.baseUrlPlaceholder}
                onChange={setBaseUrlField}
                testId="assistant-base-url"
              />
              <SettingsField
                label={texts.modelLabel}
                value={modelField}
                placeholder={texts.modelPlaceholder}
                onChange={setModelField}
                testId="assistant-model"
              />
              <SettingsField
                label={texts.keyLabel}
                value={keyField}
                placeholder={texts.keyPlaceholder}
                onChange={setKeyField}
                testId="assistant-key"
                secret
              />
              <p className="text-[10px] text-[var(--color-nav)]">{texts.keyNote}</p>
              <div className="flex flex-wrap gap-2">
                <button
                  type="button"
                  disabled={asking}
                  onClick={save}
                  className="rounded-full bg-[var(--color-primary)] px-4 py-1.5 text-[11.5px] font-semibold text-white transition disabled:opacity-50"
                  data-testid="assistant-save"
                >
                  {texts.save}
                </button>
                <button
                  type="button"
                  disabled={asking}
                  onClick={forget}
                  className="inline-flex items-center gap-1.5 rounded-full border border-white/15 px-4 py-1.5 text-[11.5px] text-white transition hover:bg-white/[0.06] disabled:opacity-50"
                  data-testid="assistant-forget"
                >
                  <Trash size={14} aria-hidden="true" />
                  {texts.forget}
                </button>
              </div>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
