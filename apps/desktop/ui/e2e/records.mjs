// Canned records of the mock back end, shaped as the program answers them.

// A device row with the fields a row leaves empty until it is asked.
const rgbRow = (over) => ({
  name: "",
  vendor_id: "",
  product_id: "",
  channels: [],
  firmware: "",
  frame_bytes: 0,
  probed: false,
  probe_error: "",
  ...over,
});

export function rgbStatus(deviceCount) {
  const devices = [];
  for (let i = 0; i < deviceCount; i += 1) {
    devices.push(
      rgbRow({
        id: `ram:${i}`,
        name: `DIMM ${i}`,
        kind: "ram",
        state: "detect_only",
        transport: "smbios",
        source: "smbios",
        reason: "no_user_smbus",
      }),
    );
  }
  return { devices, writes_proven: false };
}

// The lighting of the program's simulated desktop: a controller that answers
// its two queries, a LampArray keyboard, the vendor receiver and two modules.
// With `silent` the controller never answers.
export function desktopRgbStatus(ask, silent = false) {
  const aura = rgbRow({
    id: "aura:hid#vid_0b05&pid_19af&mi_00#7&2a0b6e3&0&0000",
    name: "AURA LED Controller",
    kind: "aura",
    state: "detect_only",
    transport: "hid_vendor",
    source: "hid",
    vendor_id: "0B05",
    product_id: "19AF",
    frame_bytes: 65,
    reason: "not_asked",
  });
  if (ask && silent) Object.assign(aura, { reason: "query_failed", probe_error: "the controller did not answer in time" });
  if (ask && !silent) {
    Object.assign(aura, {
      channels: [
        { channel: "argb", count: 3 },
        { channel: "rgb", count: 1 },
      ],
      firmware: "AULA3-AR32-0207",
      reason: "write_proof_missing",
      probed: true,
    });
  }
  const ram = (i) =>
    rgbRow({ id: `ram:${i}`, name: "KS5-6000C30-16G", kind: "ram", state: "refused", transport: "smbios", source: "smbios", reason: "no_user_smbus" });
  return {
    devices: [
      aura,
      rgbRow({
        id: "lamparray:hid#vid_1b1c&pid_1b7d&mi_03&col01#8&3c1d0b9&0&0000",
        kind: "lamp_array",
        state: "planned",
        transport: "win_rt",
        source: "hid",
        reason: "phase_later",
      }),
      rgbRow({
        id: "vendor:3554:F5F6",
        name: "2.4G Wireless Receiver",
        kind: "vendor",
        state: "refused",
        transport: "hid_vendor",
        source: "hid",
        vendor_id: "3554",
        product_id: "F5F6",
        reason: "undocumented_protocol",
      }),
      ram(0),
      ram(1),
    ],
    writes_proven: false,
  };
}
