// Stand-in page script: answers the shell's version query to show the
// transport works end to end.
const token = new URLSearchParams(location.hash.slice(1)).get("token") ?? "";
fetch("/ipc/" + encodeURIComponent("plugin:app|version"), {
  method: "POST",
  headers: { "X-Tarvex-Token": token, "Content-Type": "application/json" },
  body: "{}",
})
  .then((response) => response.json())
  .then((version) => {
    document.getElementById("root").textContent = "Tarvex " + version;
  });
