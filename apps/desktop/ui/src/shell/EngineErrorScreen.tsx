import { TitleBar } from "./TitleBar";
import { engineErrorBody, engineErrorHeading, engineErrorRetry } from "./texts";

export function EngineErrorScreen({ onRetry }: { onRetry: () => void }) {
  return (
    <div className="flex h-full flex-col">
      <TitleBar />
      <div className="flex flex-1 items-center justify-center p-6">
        <div className="tx-panel w-full max-w-[420px] p-6 text-center" data-testid="engine-error">
          <h2 className="text-[15px] font-semibold text-white">{engineErrorHeading}</h2>
          <p className="mt-2 text-[12px] text-[var(--color-muted)]">{engineErrorBody}</p>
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
