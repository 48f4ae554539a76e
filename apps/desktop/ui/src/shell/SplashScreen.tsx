import { BrandMark } from "./BrandMark";
import { splashText } from "./texts";

export function SplashScreen() {
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid="splash"
      className="fixed inset-0 z-50 flex items-center justify-center bg-[var(--color-background)]"
    >
      <div className="tx-splash-glow pointer-events-none absolute inset-0" />
      <div className="relative flex flex-col items-center gap-6">
        <div className="relative flex h-40 w-40 items-center justify-center">
          <div className="tx-splash-halo absolute inset-0 rounded-full" />
          <div className="relative">
            <BrandMark kind="compact" height={48} />
          </div>
        </div>
        <p className="text-[13px] text-[var(--color-nav)]">{splashText}</p>
        <div className="h-1 w-48 overflow-hidden rounded-full bg-white/10">
          <div className="tx-splash-bar tx-grad-c h-full w-[40%] rounded-full" />
        </div>
      </div>
    </div>
  );
}
