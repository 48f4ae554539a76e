// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { callCommand } from "./callCommand";
import { insideDesktopShell, launchToken, onTokenRefused, resetTokenForTests, tokenRefused } from "./transport";

interface Sent {
  url: string;
  init: RequestInit;
}

function answerWith(status: number, body: string, contentType = "application/json") {
  const sent: Sent[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit) => {
      sent.push({ url, init });
      return new Response(body, { status, headers: { "Content-Type": contentType } });
    }),
  );
  return sent;
}

beforeEach(() => {
  resetTokenForTests();
  window.sessionStorage.clear();
  window.location.hash = "#token=00ff17";
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("callCommand over the loopback transport", () => {
  it("posts the JSON arguments to /ipc/<name> with the launch token", async () => {
    const sent = answerWith(200, '{"on":true}');
    await expect(callCommand("group_set", { id: "gpu", on: true })).resolves.toEqual({ on: true });
    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe("/ipc/group_set");
    expect(sent[0].init.method).toBe("POST");
    expect(sent[0].init.body).toBe('{"id":"gpu","on":true}');
    expect((sent[0].init.headers as Record<string, string>)["X-Tarvex-Token"]).toBe("00ff17");
  });

  it("sends an empty object by default and url-encodes shell operation names", async () => {
    const sent = answerWith(200, '"0.1.12"');
    await expect(callCommand("plugin:app|version")).resolves.toBe("0.1.12");
    expect(sent[0].url).toBe("/ipc/plugin%3Aapp%7Cversion");
    expect(sent[0].init.body).toBe("{}");
  });

  it.each([
    ["null", null],
    ["false", false],
    ["[1,2]", [1, 2]],
  ])("answer %s resolves as %s", async (body, value) => {
    answerWith(200, body);
    await expect(callCommand("x")).resolves.toEqual(value);
  });

  it.each([
    [400, '"unknown timer choice: 2ms"', "application/json", "unknown timer choice: 2ms"],
    [400, '"Command plugin:window|set_size not allowed by ACL"', "application/json", "Command plugin:window|set_size not allowed by ACL"],
    [400, '"راه‌اندازی ممکن نشد"', "application/json; charset=utf-8", "راه‌اندازی ممکن نشد"],
    [403, "forbidden", "text/plain", "forbidden"],
    [500, '"quoted"', "text/plain", '"quoted"'],
    [400, "{not json", "application/json", "{not json"],
  ])("a %i answer %s (%s) rejects with %j", async (status, body, type, text) => {
    answerWith(status, body, type);
    await expect(callCommand("timer_set", { choice: "2ms" })).rejects.toBe(text);
  });

  it("rejects with a text when the connection fails", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    await expect(callCommand("dashboard_status")).rejects.toBe("Failed to fetch");
  });
});

describe("launch token", () => {
  it("is kept in session storage so a reload without the fragment still has it", () => {
    expect(launchToken()).toBe("00ff17");
    resetTokenForTests();
    window.location.hash = "";
    expect(launchToken()).toBe("00ff17");
    expect(insideDesktopShell()).toBe(true);
  });

  it("is missing in a plain browser, which is outside the desktop shell", () => {
    window.location.hash = "";
    expect(launchToken()).toBeNull();
    expect(insideDesktopShell()).toBe(false);
  });

  it("ignores a fragment token that is not hexadecimal", () => {
    window.location.hash = "#token=<script>";
    expect(launchToken()).toBeNull();
  });
});

describe("token refusal", () => {
  it("is noted at the first 403 only, once, and no other answer notes it", async () => {
    let heard = 0;
    onTokenRefused(() => (heard += 1));
    for (const [status, body] of [
      [200, "null"],
      [400, '"forbidden"'],
      [500, '"x"'],
    ] as const) {
      answerWith(status, body);
      await callCommand("dashboard_status").catch(() => {});
    }
    expect(tokenRefused()).toBe(false);
    answerWith(403, "forbidden", "text/plain");
    await expect(callCommand("dashboard_status")).rejects.toBe("forbidden");
    await expect(callCommand("ui_ready")).rejects.toBe("forbidden");
    expect(tokenRefused()).toBe(true);
    expect(heard).toBe(1);
  });

  it("stops telling a listener that stopped listening", async () => {
    let heard = 0;
    const stop = onTokenRefused(() => (heard += 1));
    stop();
    answerWith(403, "forbidden", "text/plain");
    await callCommand("dashboard_status").catch(() => {});
    expect(heard).toBe(0);
  });
});
