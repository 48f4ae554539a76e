import { monoFontClass } from "../shared/fonts";
import { TitleBar } from "./TitleBar";
import { engineErrorBody, engineErrorDetail, engineErrorHeading, engineErrorRetry } from "./texts";

export interface EngineErrorScreenProps {
  onRetry: () => void;
  // The back end's own error text of the last read, when it answered one.
  detail: string | null;
}

export function EngineErrorScreen({ onRetry, detail }: EngineErrorScreenProps) {
  return (
    <div className="flex h-full flex-col">
      <TitleBar />
      <div className="flex flex-1 items-center justify-center p-6">
        <div className="tx-panel w-full max-w-[420px] p-6 text-center" data-testid="engine-error">
          <h2 className="text-[15px] font-semibold text-white">{engineErrorHeading}</h2>
          <p className="mt-2 text-[12px] text-[var(--color-muted)]">{engineErrorBody}</p>
          {detail !== null && (
            <p
              role="alert"
              data-testid="engine-error-detail"
              className="mt-3 rounded-xl border border-[#e5484d]/40 bg-[#e5484d]/10 px-4 py-3 text-[12px] break-words text-[#ff7b7f]"
            >
              {engineErrorDetail}
              <bdi dir="auto" className={monoFontClass}>
                {detail}
              </bdi>
            </p>
          )}
          <button
            type="button"
            onClick={onRetry}
            className="tx-grad-b tx-glow mt-5 min-h-11 rounded-xl px-5 text-[13px] font-semibold text-white"
          >
            {engineErrorRetry}
          </button>
        </div>
      </div>
    </div>
  );
}
