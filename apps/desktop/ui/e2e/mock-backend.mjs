// A stand-in for the program's loopback server while the back end is being
// built: serves dist/ the way the program serves its asset table and answers
// POST /ipc/<name> with canned records (a refusal is 400 with the text as a
// JSON string, as the program sends it), refusing calls without the token and
// requests for another Host. Run alone it prints the page's address:
//   node e2e/mock-backend.mjs
import { randomBytes } from "node:crypto";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, resolve } from "node:path";
import { cleanerAnswers, initialCleaner } from "./mock-cleaner.mjs";
import { dashboardAnswers, dashboardRecord, initialDashboard } from "./mock-dashboard.mjs";
import { desktopRgbStatus, rgbStatus } from "./records.mjs";

const contentTypes = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "application/font-woff",
  ".woff": "application/font-woff",
  ".png": "image/png",
};

export async function startMockBackend({ dist = resolve(import.meta.dirname, "../dist"), cleanDirs } = {}) {
  const token = randomBytes(32).toString("hex");
  const initialState = () => ({
    // Number of dashboard_status reads still to refuse.
    dashboardFailures: 0,
    elevated: false,
    lightingDevices: 0,
    startup: false,
    dashboard: initialDashboard(),
    cleaner: initialCleaner(),
  });
  const state = initialState();

  const answers = {
    dashboard_status: () => {
      if (state.dashboardFailures > 0) {
        state.dashboardFailures -= 1;
        throw "engine is starting";
      }
      return dashboardRecord(state);
    },
    ...dashboardAnswers(state),
    autostart_get: () => state.startup,
    autostart_set: (args) => {
      if (typeof args.on !== "boolean") throw "invalid args `on` for command `autostart_set`";
      state.startup = args.on;
      return state.startup;
    },
    boot_note: (args) => {
      if (typeof args.message !== "string") throw "invalid args `message` for command `boot_note`";
      return null;
    },
    ui_ready: () => null,
    rgb_status: (args) => {
      if (typeof args.ask !== "boolean") throw "invalid args `ask` for command `rgb_status`";
      // A number of memory rows, or the simulated desktop's lighting ("desktop",
      // "silent" for its controller that never answers).
      if (typeof state.lightingDevices === "string") return desktopRgbStatus(args.ask, state.lightingDevices === "silent");
      return rgbStatus(state.lightingDevices);
    },
    "plugin:app|version": () => "0.1.12",
    "plugin:window|minimize": () => null,
    "plugin:window|hide": () => null,
    "plugin:window|start_dragging": () => null,
    "plugin:window|internal_toggle_maximize": () => null,
  };
  if (cleanDirs) Object.assign(answers, cleanerAnswers(state, answers, cleanDirs));

  function asset(path) {
    let p = decodeURIComponent(path.split("?")[0]).replace(/\/+$/, "");
    if (p === "") p = "/index.html";
    for (const candidate of [p, `${p}.html`, `${p}/index.html`, "/index.html"]) {
      const file = join(dist, candidate);
      if (file.startsWith(dist) && existsSync(file) && statSync(file).isFile()) return file;
    }
    return null;
  }

  let address = "";
  const server = createServer((req, res) => {
    const send = (code, type, body) => {
      res.writeHead(code, { "Content-Type": type, "Cache-Control": "no-store" });
      res.end(body);
    };
    if (req.headers.host !== address) return send(403, "text/plain", "forbidden");

    if (req.method === "POST" && req.url.startsWith("/ipc/")) {
      const chunks = [];
      req.on("data", (c) => chunks.push(c));
      req.on("end", () => {
        if (req.headers["x-tarvex-token"] !== token) return send(403, "text/plain", "forbidden");
        const name = decodeURIComponent(req.url.slice("/ipc/".length));
        let args;
        try {
          args = JSON.parse(Buffer.concat(chunks).toString("utf8") || "{}");
        } catch {
          return send(400, "text/plain", "invalid argument object");
        }
        const answer = answers[name];
        if (!answer) {
          const text = name.startsWith("plugin:") ? `Command ${name} not allowed by ACL` : `Command ${name} not found`;
          return send(400, "application/json", JSON.stringify(text));
        }
        try {
          send(200, "application/json", JSON.stringify(answer(args)));
        } catch (error) {
          send(400, "application/json", JSON.stringify(String(error)));
        }
      });
      return;
    }

    if (req.method !== "GET") return send(405, "text/plain", "method not allowed");
    const file = asset(req.url);
    if (!file) return send(404, "text/plain", "not found");
    send(200, contentTypes[extname(file)] ?? "application/octet-stream", readFileSync(file));
  });

  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  address = `127.0.0.1:${server.address().port}`;
  return {
    url: `http://${address}/#token=${token}`,
    origin: `http://${address}`,
    state,
    // Puts the canned answers back as they were, between tests.
    reset: () => Object.assign(state, initialState()),
    close: () => new Promise((ok) => server.close(ok)),
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const mock = await startMockBackend();
  console.log(mock.url);
}
