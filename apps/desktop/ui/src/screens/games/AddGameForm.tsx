import { Plus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import * as commands from "../../shared/commands";
import type { GenreOption } from "../../shared/types";
import { actionClass, monoClass } from "./GameRow";
import { pickedFileName } from "./gamesView";
import * as t from "./texts";

export const errorLineClass =
  "tx-edge-35 tx-tint-08 rounded-xl border px-4 py-3 text-[12px] break-words whitespace-pre-wrap text-white";

export interface AddGameFormProps {
  genres: readonly GenreOption[];
  open: boolean;
  busy: boolean;
  error: string | null;
  onOpenChange: (open: boolean) => void;
  onAdd: (exe: string, name: string | null, genre: string) => void;
}

export function AddGameForm({ genres, open, busy, error, onOpenChange, onAdd }: AddGameFormProps) {
  const [picked, setPicked] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [genre, setGenre] = useState<string | null>(genres[0]?.key ?? null);
  const [picking, setPicking] = useState(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // The genre list may arrive after the form: its first key becomes the choice.
  useEffect(() => {
    if (genre === null && genres.length > 0) setGenre(genres[0].key);
  }, [genre, genres]);

  const clear = () => {
    setPicked(null);
    setName("");
  };

  const pick = async () => {
    setPicking(true);
    try {
      const path = await commands.gameAddDialog();
      if (alive.current && typeof path === "string" && path !== "") setPicked(path);
    } catch {
      // A failed dialog leaves the form as it was.
    } finally {
      if (alive.current) setPicking(false);
    }
  };

  const submit = () => {
    if (picked === null || genre === null) return;
    const trimmed = name.trim();
    onAdd(picked, trimmed === "" ? null : trimmed, genre);
    clear();
    onOpenChange(false);
  };

  // No genre to choose means the library did not load: the button stays off
  // rather than doing nothing, and the screen's load error says why.
  const canAdd = picked !== null && genre !== null;
  const quiet = `${actionClass} bg-white/[0.06] hover:bg-white/[0.12]`;
  return (
    <section className="tx-panel flex flex-col gap-3 p-5" aria-labelledby="games-add-title" data-add-game={open ? "form" : "closed"}>
      <h2 id="games-add-title" className="text-[14px] font-semibold text-white">
        {t.addTitle}
      </h2>
      <p className="text-[12px] leading-6 text-[var(--color-muted)]">{t.addText}</p>
      {!open && (
        <div>
          <button type="button" className={quiet} disabled={busy} onClick={() => onOpenChange(true)} data-add-open="true">
            <Plus size={14} aria-hidden="true" />
            {t.addOpen}
          </button>
        </div>
      )}
      {open && (
        <div className="flex flex-col gap-3" data-add-form="true">
          <div className="flex flex-wrap items-center gap-3">
            <button type="button" className={quiet} disabled={busy || picking} onClick={() => void pick()} data-add-pick="true">
              <Plus size={14} aria-hidden="true" />
              {picking ? t.addPicking : t.addPick}
            </button>
            <span dir="ltr" className={`${monoClass} min-w-0 truncate text-[11px] text-white`} data-add-picked={picked !== null}>
              {picked !== null ? pickedFileName(picked) : t.noExe}
            </span>
          </div>
          <div className="flex flex-wrap items-center gap-3">
            <input
              type="text"
              dir="auto"
              className="min-h-9 min-w-0 flex-1 rounded-xl border border-[var(--color-border)] bg-[#111123] px-3 text-[12px] text-white placeholder:text-[var(--color-nav)] disabled:opacity-50"
              placeholder={t.addNamePlaceholder}
              value={name}
              disabled={busy}
              onChange={(e) => setName(e.target.value)}
              data-add-name="true"
            />
            <select
              className="min-h-9 rounded-xl border border-[var(--color-border)] bg-[#111123] px-3 text-[12px] text-white disabled:opacity-50"
              value={genre ?? ""}
              disabled={busy || genres.length === 0}
              onChange={(e) => setGenre(e.target.value)}
              data-add-genre="true"
            >
              {genres.map((g) => (
                <option key={g.key} value={g.key}>
                  {g.label}
                </option>
              ))}
            </select>
          </div>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={`${actionClass} tx-grad-b`} disabled={busy || !canAdd} onClick={submit} data-add-submit="true">
              {t.addSubmit}
            </button>
            <button
              type="button"
              className={quiet}
              disabled={busy}
              onClick={() => {
                clear();
                onOpenChange(false);
              }}
              data-add-cancel="true"
            >
              {t.addCancel}
            </button>
          </div>
        </div>
      )}
      {error !== null && (
        <p role="alert" className={errorLineClass} data-add-error="true">
          {t.addFailed} <bdi>{error}</bdi>
        </p>
      )}
    </section>
  );
}
