// @vitest-environment happy-dom
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { EngineErrorScreen } from "./EngineErrorScreen";
import { engineErrorDetail } from "./texts";

const html = (detail: string | null) => renderToStaticMarkup(<EngineErrorScreen onRetry={() => {}} detail={detail} />);

describe("EngineErrorScreen", () => {
  it("carries the back end's error text, isolated, as its detail line", () => {
    const out = html("prefs.json could not be read: Permission denied");
    expect(out).toMatch(
      new RegExp(`data-testid="engine-error-detail"[^>]*>${engineErrorDetail}<bdi dir="auto"[^>]*>prefs.json could not be read: Permission denied</bdi>`),
    );
  });

  it("writes the error as text, never as markup", () => {
    const out = html('<img src=x onerror="alert(1)">');
    expect(out).not.toContain("<img src=x");
    expect(out).toContain("&lt;img src=x");
  });

  it("has no detail line when no read answered an error", () => {
    expect(html(null)).not.toContain("engine-error-detail");
  });
});
