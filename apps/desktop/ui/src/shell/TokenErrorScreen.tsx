import { TitleBar } from "./TitleBar";
import { tokenErrorBody, tokenErrorHeading, tokenErrorHowTo } from "./texts";

// The program refuses every call of this page: trying again cannot help, only
// opening the page from the program can.
export function TokenErrorScreen() {
  return (
    <div className="flex h-full flex-col">
      <TitleBar />
      <div className="flex flex-1 items-center justify-center p-6">
        <div role="alert" className="tx-panel w-full max-w-[420px] p-6 text-center" data-testid="token-error">
          <h2 className="text-[15px] font-semibold text-white">{tokenErrorHeading}</h2>
          <p className="mt-2 text-[12px] text-[var(--color-muted)]">{tokenErrorBody}</p>
          <p className="mt-3 text-[12px] text-white">{tokenErrorHowTo}</p>
        </div>
      </div>
    </div>
  );
}
