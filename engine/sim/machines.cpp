/*
 * Supplies two fixed machine descriptions as JSON text, a desktop and a laptop, for a simulated
 * Windows system. Each function returns a view of string literals, which live as long as the
 * program, so callers need not keep or free anything; the text itself is read-only. Both documents
 * share the same top-level keys, and the differences lie in the values and in which registry keys
 * are present. Facts that appear twice have to be changed together: self_pid has an entry among
 * the processes, the active power plan is one of the schemes, and the logical processor count
 * equals the number of CentralProcessor keys.
 */
#include "engine/sim/machines.hpp"

namespace tarvex::engine {

// Two machines as the JSON form of sim_machine.hpp. The desktop reports
// "Windows 10 Pro" as ProductName, as real Windows 11 installations do; the
// build number tells them apart. The desktop's lighting controller answers
// its queries; the laptop's never answers, and its SMBIOS table lists no
// memory device. MSVC caps one string literal at 16 KB:
// split a machine into adjacent literals when it grows past that.

std::string_view desktop_machine_json() {
  // Raw literals leave backslashes alone, so the doubled ones are JSON escapes: "C:\\Windows"
  // parses to a path with one backslash. The two literals join into one document; the comma after
  // the processes ends the first, and "hid" opens the second. Several entries are edge cases: one
  // service refuses to stop, two Discord.exe processes differ only in pid and creation time, one
  // HID interface does not open, and two interfaces share 0B05:19AF while only the one with
  // 65-byte reports has a controller. NtfsDisableLastAccessUpdate, 2147483650, is above the signed
  // 32-bit maximum of 2147483647, so it needs an unsigned or wider type.
  return R"json({
  "elevated": true,
  "self_pid": 6012,
  "cpu": {
    "name": "AMD Ryzen 7 7800X3D 8-Core Processor",
    "manufacturer": "AuthenticAMD",
    "cores": 8,
    "logical_processors": 16
  },
  "memory_mb": 31901,
  "battery": false,
  "disks": [
    {"name": "Samsung SSD 990 PRO 2TB", "media": "solid_state"},
    {"name": "ST2000DM008-2FR102", "media": "hard_disk"}
  ],
  "power": {
    "active": "381b4222-f694-41f0-9685-ff5bb260df2e",
    "schemes": [
      {"guid": "a1841308-3334-4e48-ae89-b6d04c7f6b2c", "name": "Power saver"},
      {"guid": "381b4222-f694-41f0-9685-ff5bb260df2e", "name": "Balanced"},
      {"guid": "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "name": "High performance"}
    ],
    "next_serial": 1
  },
  "services": [
    {"name": "SysMain", "state": "running"},
    {"name": "WSearch", "state": "running"},
    {"name": "DiagTrack", "state": "running"},
    {"name": "dmwappushservice", "state": "stopped"},
    {"name": "WerSvc", "state": "stopped"},
    {"name": "Spooler", "state": "running"},
    {"name": "Audiosrv", "state": "running"},
    {"name": "Schedule", "state": "running", "stop": "refuses"},
    {"name": "Winmgmt", "state": "running"}
  ],
  "tasks": [
    {"path": "\\Microsoft\\Windows\\Application Experience\\Microsoft Compatibility Appraiser", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Application Experience\\ProgramDataUpdater", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Application Experience\\MareBackup", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Application Experience\\PcaPatchDbTask", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Autochk\\Proxy", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Customer Experience Improvement Program\\UsbCeip", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Customer Experience Improvement Program\\KernelCeipTask", "enabled": true},
    {
      "path": "\\Microsoft\\Windows\\DiskDiagnostic\\Microsoft-Windows-DiskDiagnosticDataCollector",
      "enabled": true
    },
    {"path": "\\Microsoft\\Windows\\Feedback\\Siuf\\DmClient", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Feedback\\Siuf\\DmClientOnScenarioDownload", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Windows Error Reporting\\QueueReporting", "enabled": true}
  ],
  "processes": [
    {"pid": 4, "exe": "System", "priority": "normal", "protected": true, "created": 133790112000000000},
    {"pid": 648, "exe": "csrss.exe", "priority": "high", "protected": true,
     "image": "C:\\Windows\\System32\\csrss.exe", "created": 133790112030000000},
    {"pid": 1180, "exe": "svchost.exe", "priority": "normal", "protected": true,
     "image": "C:\\Windows\\System32\\svchost.exe", "created": 133790112050000000},
    {"pid": 1496, "exe": "dwm.exe", "priority": "high", "protected": true,
     "image": "C:\\Windows\\System32\\dwm.exe", "created": 133790112060000000},
    {"pid": 4420, "exe": "explorer.exe", "priority": "normal",
     "image": "C:\\Windows\\explorer.exe", "created": 133790112200000000},
    {"pid": 6012, "exe": "tarvex.exe", "priority": "normal",
     "image": "C:\\Program Files\\Tarvex\\tarvex.exe", "created": 133790113000000000},
    {"pid": 7340, "exe": "steam.exe", "priority": "normal",
     "image": "C:\\Program Files (x86)\\Steam\\steam.exe", "created": 133790113100000000},
    {"pid": 8816, "exe": "Discord.exe", "priority": "normal",
     "image": "C:\\Users\\Player\\AppData\\Local\\Discord\\app-1.0.9175\\Discord.exe", "created": 133790113200000000},
    {"pid": 9012, "exe": "Discord.exe", "priority": "normal",
     "image": "C:\\Users\\Player\\AppData\\Local\\Discord\\app-1.0.9175\\Discord.exe", "created": 133790113210000000}
  ],
)json"
         R"json(  "hid": [
    {"path": "\\\\?\\hid#vid_046d&pid_c08b&mi_00#7&1f3a22c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "Gaming Mouse",
     "vendor_id": "046D", "product_id": "C08B", "usage_page": "0001", "usage": "0002",
     "input_report_length": 8, "output_report_length": 0},
    {"path": "\\\\?\\hid#vid_0b05&pid_19af&mi_00#7&2a0b6e3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "AURA LED Controller",
     "vendor_id": "0B05", "product_id": "19AF", "usage_page": "FF00", "usage": "0001",
     "input_report_length": 9, "output_report_length": 9},
    {"path": "\\\\?\\hid#vid_0b05&pid_19af&mi_02#7&2a0b6e3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "AURA LED Controller",
     "vendor_id": "0B05", "product_id": "19AF", "usage_page": "FF72", "usage": "00A1",
     "input_report_length": 65, "output_report_length": 65,
     "controller": {"firmware": "AULA3-AR32-0207", "argb": 3, "rgb": 1}},
    {"path": "\\\\?\\hid#vid_1b1c&pid_1b7d&mi_03&col01#8&3c1d0b9&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "Lamp Keyboard",
     "vendor_id": "1B1C", "product_id": "1B7D", "usage_page": "0059", "usage": "0001",
     "input_report_length": 0, "output_report_length": 0},
    {"path": "\\\\?\\hid#vid_3554&pid_f5f6&mi_01#8&19e0c7a&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "2.4G Wireless Receiver",
     "vendor_id": "3554", "product_id": "F5F6", "usage_page": "FF02", "usage": "0002",
     "input_report_length": 33, "output_report_length": 33},
    {"path": "\\\\?\\hid#vid_3554&pid_f5f6&mi_02#8&19e0c7a&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "2.4G Wireless Receiver",
     "vendor_id": "3554", "product_id": "F5F6", "usage_page": "FF03", "usage": "0001",
     "input_report_length": 65, "output_report_length": 65, "opens": false}
  ],
  "smbios": "000306007f01000000160000010200e0031f0000000000000000000000004c756d656e204669726d7761726500312e32300030332f31342f323032350000020f020001020304000000000000004f7272696e0058383730205461726e20574946490052657620312e7878004f52522d303034320000112811000010feff40004000000009000000220000000000000000000000000000000000000000000000112812000010feff400040000040090001022200007017030405060000000000000000000000000044494d4d5f41320042414e4b2031004b65737472656c003041314232433344004132004b53352d363030304333302d3136470000112813000010feff40004000000009000000220000000000000000000000000000000000000000000000112814000010feff400040000040090001022200007017030405060000000000000000000000000044494d4d5f42320042414e4b2033004b65737472656c003041314232433345004232004b53352d363030304333302d31364700007f04ffff0000",
  "registry": {
    "HKCU": {
      "Software\\Microsoft\\GameBar": {"AutoGameModeEnabled": 1, "AllowAutoGameMode": 1},
      "System\\GameConfigStore": {
        "GameDVR_Enabled": 1,
        "GameDVR_FSEBehaviorMode": 0,
        "GameDVR_HonorUserFSEBehaviorMode": 0,
        "GameDVR_DXGIHonorFSEWindowsCompatible": 0
      },
      "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR": {"AppCaptureEnabled": 1},
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo": {"Enabled": 1},
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager": {
        "SilentInstalledAppsEnabled": 1,
        "SubscribedContent-338388Enabled": 1,
        "SystemPaneSuggestionsEnabled": 1
      },
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced": {
        "ShowSyncProviderNotifications": 1,
        "Hidden": 2,
        "HideFileExt": 1
      },
      "SOFTWARE\\Microsoft\\Input\\TIPC": {"Enabled": 1},
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Siuf\\Rules": {},
      "Control Panel\\Mouse": {
        "MouseSpeed": "1",
        "MouseThreshold1": "6",
        "MouseThreshold2": "10",
        "MouseSensitivity": "10"
      },
      "Control Panel\\Keyboard": {"KeyboardDelay": "1", "KeyboardSpeed": "31"},
      "Control Panel\\Desktop": {"MenuShowDelay": "400"},
      "Software\\Valve\\Steam": {
        "SteamPath": "c:/program files (x86)/steam",
        "SteamExe": "c:/program files (x86)/steam/steam.exe",
        "Language": "english"
      }
    },
    "HKLM": {
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion": {
        "ProductName": "Windows 10 Pro",
        "EditionID": "Professional",
        "DisplayVersion": "23H2",
        "ReleaseId": "2009",
        "CurrentBuild": "22631",
        "CurrentBuildNumber": "22631",
        "UBR": 4602,
        "CurrentMajorVersionNumber": 10,
        "CurrentMinorVersionNumber": 0,
        "CurrentVersion": "6.3",
        "InstallationType": "Client",
        "SystemRoot": "C:\\WINDOWS",
        "RegisteredOwner": "user"
      },
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0": {
        "ProcessorNameString": "AMD Ryzen 7 7800X3D 8-Core Processor           ",
        "VendorIdentifier": "AuthenticAMD",
        "Identifier": "AMD64 Family 25 Model 97 Stepping 2",
        "~MHz": 4201
      },
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\3": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\4": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\5": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\6": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\7": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\8": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\9": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\10": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\11": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\12": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\13": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\14": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\15": {},
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0000": {
        "DriverDesc": "NVIDIA GeForce RTX 4070",
        "ProviderName": "NVIDIA",
        "DriverVersion": "32.0.15.6094",
        "MatchingDeviceId": "pci\\ven_10de&dev_2786",
        "DisableDynamicPstate": 0
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\Configuration": {},
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\Properties": {},
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0000": {
        "DriverDesc": "Realtek Gaming 2.5GbE Family Controller",
        "ProviderName": "Realtek",
        "DriverVersion": "10.68.815.2023",
        "*InterruptModeration": "1",
        "*RSS": "1",
        "*LsoV2IPv4": "1",
        "*LsoV2IPv6": "1",
        "*EEE": "1",
        "AdvancedEEE": "1",
        "EnableGreenEthernet": "1",
        "PowerSavingMode": "1",
        "PowerDownPll": "1",
        "*SpeedDuplex": "0",
        "*FlowControl": "3"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0001": {
        "DriverDesc": "Intel(R) Wi-Fi 6E AX210 160MHz",
        "ProviderName": "Intel",
        "DriverVersion": "23.60.0.10",
        "RoamAggressiveness": "2",
        "*PMARPOffload": "1",
        "*PMNSOffload": "1",
        "MIMOPowerSaveMode": "3"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0002": {
        "DriverDesc": "WAN Miniport (IP)",
        "ProviderName": "Microsoft",
        "DriverVersion": "10.0.22621.1"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0003": {
        "DriverDesc": "Hyper-V Virtual Ethernet Adapter",
        "ProviderName": "Microsoft",
        "DriverVersion": "10.0.22621.2506",
        "*JumboPacket": "1514"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\Properties": {},
      "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers": {"HwSchMode": 1},
      "SYSTEM\\CurrentControlSet\\Control\\PriorityControl": {"Win32PrioritySeparation": 2},
      "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management": {"DisablePagingExecutive": 0, "LargeSystemCache": 0},
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile": {
        "NetworkThrottlingIndex": 10,
        "SystemResponsiveness": 20
      },
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games": {
        "GPU Priority": 8,
        "Priority": 2,
        "Scheduling Category": "Medium",
        "SFIO Priority": "Normal"
      },
      "SYSTEM\\CurrentControlSet\\Control\\FileSystem": {
        "NtfsDisableLastAccessUpdate": 2147483650,
        "LongPathsEnabled": 0
      },
      "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection": {},
      "SOFTWARE\\Policies\\Microsoft\\Windows\\CloudContent": {},
      "SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Error Reporting": {},
      "SYSTEM\\CurrentControlSet\\Services\\SysMain": {"Start": 2, "DisplayName": "SysMain"},
      "SYSTEM\\CurrentControlSet\\Services\\WSearch": {"Start": 2, "DisplayName": "Windows Search"},
      "SYSTEM\\CurrentControlSet\\Services\\DiagTrack": {
        "Start": 2,
        "DisplayName": "Connected User Experiences and Telemetry"
      },
      "SYSTEM\\CurrentControlSet\\Services\\dmwappushservice": {
        "Start": 3,
        "DisplayName": "Device Management Wireless Application Protocol (WAP) Push message Routing Service"
      },
      "SYSTEM\\CurrentControlSet\\Services\\WerSvc": {"Start": 3, "DisplayName": "Windows Error Reporting Service"},
      "SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters": {"KeyboardDataQueueSize": 100, "ConnectMultiplePorts": 0},
      "SYSTEM\\CurrentControlSet\\Services\\mouclass\\Parameters": {"MouseDataQueueSize": 100, "ConnectMultiplePorts": 0},
      "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{3f2a1c44-8b7d-4e19-a0c5-6d2e9b817f30}": {
        "EnableDHCP": 1,
        "DhcpIPAddress": "192.168.1.34",
        "TcpAckFrequency": 2
      },
      "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{9C4E7B12-55A0-4F8D-B3E6-0A1D2C3F4E5B}": {"EnableDHCP": 1},
      "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes\\381b4222-f694-41f0-9685-ff5bb260df2e\\2a737441-1930-4402-8d77-b2bebba308a3\\48e6b7a6-50f5-4782-a5d4-53bb8f07e226": {
        "ACSettingIndex": 1,
        "DCSettingIndex": 1
      },
      "SOFTWARE\\WOW6432Node\\Valve\\Steam": {"InstallPath": "C:\\Program Files (x86)\\Steam"}
    }
  }
})json";
}

// The second machine differs where code might rely on the desktop's layout. It has a battery, a
// single power scheme and two graphics adapters, of which only 0001 carries DisableDynamicPstate.
// The wireless adapter comes before the wired one, the reverse of the desktop, so a fixed adapter
// index would pick the wrong device. The DHCP address sits under the second network interface, not
// the first. Build 22621 marks it as Windows 11 although ProductName says Windows 10 Home, since
// Windows 11 builds start at 22000.
std::string_view laptop_machine_json() {
  // Absent keys and empty ones are different cases here. An empty object, as under the
  // DataCollection policy, is a key that exists without values, while the Games task, FileSystem
  // and Steam keys of the desktop are missing altogether; KeyboardDataQueueSize is missing from a
  // key that exists. Adding them for symmetry would remove those cases. Quoted numbers such as
  // "MouseSpeed": "1" are text, as Windows stores them, and unquoted ones such as HwSchMode are
  // integers, so the quotes matter. The CentralProcessor keys run from 0 to 19 to match the 20
  // logical processors.
  return R"json({
  "elevated": true,
  "self_pid": 5248,
  "cpu": {
    "name": "12th Gen Intel(R) Core(TM) i7-12700H",
    "manufacturer": "GenuineIntel",
    "cores": 14,
    "logical_processors": 20
  },
  "memory_mb": 16069,
  "battery": true,
  "disks": [{"name": "SK hynix PC801 HFS512GD9TNG", "media": "solid_state"}],
  "power": {
    "active": "381b4222-f694-41f0-9685-ff5bb260df2e",
    "schemes": [{"guid": "381b4222-f694-41f0-9685-ff5bb260df2e", "name": "Balanced"}],
    "next_serial": 1
  },
  "services": [
    {"name": "SysMain", "state": "running"},
    {"name": "WSearch", "state": "running"},
    {"name": "DiagTrack", "state": "running"},
    {"name": "dmwappushservice", "state": "stopped"},
    {"name": "WerSvc", "state": "stopped"},
    {"name": "Spooler", "state": "running"},
    {"name": "Audiosrv", "state": "running"},
    {"name": "Schedule", "state": "running", "stop": "refuses"},
    {"name": "Winmgmt", "state": "running"}
  ],
  "tasks": [
    {"path": "\\Microsoft\\Windows\\Application Experience\\Microsoft Compatibility Appraiser", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Application Experience\\ProgramDataUpdater", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Application Experience\\MareBackup", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Application Experience\\PcaPatchDbTask", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Autochk\\Proxy", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Customer Experience Improvement Program\\UsbCeip", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Customer Experience Improvement Program\\KernelCeipTask", "enabled": true},
    {
      "path": "\\Microsoft\\Windows\\DiskDiagnostic\\Microsoft-Windows-DiskDiagnosticDataCollector",
      "enabled": true
    },
    {"path": "\\Microsoft\\Windows\\Feedback\\Siuf\\DmClient", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Feedback\\Siuf\\DmClientOnScenarioDownload", "enabled": true},
    {"path": "\\Microsoft\\Windows\\Windows Error Reporting\\QueueReporting", "enabled": true}
  ],
  "processes": [
    {"pid": 4, "exe": "System", "priority": "normal", "protected": true, "created": 133790400000000000},
    {"pid": 712, "exe": "csrss.exe", "priority": "high", "protected": true,
     "image": "C:\\Windows\\System32\\csrss.exe", "created": 133790400030000000},
    {"pid": 1320, "exe": "dwm.exe", "priority": "high", "protected": true,
     "image": "C:\\Windows\\System32\\dwm.exe", "created": 133790400060000000},
    {"pid": 3900, "exe": "explorer.exe", "priority": "normal",
     "image": "C:\\Windows\\explorer.exe", "created": 133790400200000000},
    {"pid": 5248, "exe": "tarvex.exe", "priority": "normal",
     "image": "C:\\Program Files\\Tarvex\\tarvex.exe", "created": 133790401000000000}
  ],
  "hid": [
    {"path": "\\\\?\\hid#vid_0b05&pid_19af&mi_02#7&11c7d2e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", "product": "AURA LED Controller",
     "vendor_id": "0B05", "product_id": "19AF", "usage_page": "FF72", "usage": "00A1",
     "input_report_length": 65, "output_report_length": 65, "controller": {"silent": true}}
  ],
  "smbios": "000306003c00000000160000010200e0031f0000000000000000000000004c756d656e204669726d7761726500312e32300030332f31342f3230323500007f04ffff0000",
  "registry": {
    "HKCU": {
      "Software\\Microsoft\\GameBar": {"AutoGameModeEnabled": 1, "AllowAutoGameMode": 1},
      "System\\GameConfigStore": {
        "GameDVR_Enabled": 1,
        "GameDVR_FSEBehaviorMode": 0,
        "GameDVR_HonorUserFSEBehaviorMode": 0,
        "GameDVR_DXGIHonorFSEWindowsCompatible": 0
      },
      "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR": {"AppCaptureEnabled": 1},
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo": {"Enabled": 1},
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager": {
        "SilentInstalledAppsEnabled": 1,
        "SubscribedContent-338388Enabled": 1,
        "SystemPaneSuggestionsEnabled": 1
      },
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced": {
        "ShowSyncProviderNotifications": 1,
        "Hidden": 2,
        "HideFileExt": 1
      },
      "SOFTWARE\\Microsoft\\Input\\TIPC": {"Enabled": 1},
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Siuf\\Rules": {},
      "Control Panel\\Mouse": {
        "MouseSpeed": "1",
        "MouseThreshold1": "6",
        "MouseThreshold2": "10",
        "MouseSensitivity": "10"
      },
      "Control Panel\\Keyboard": {"KeyboardDelay": "1", "KeyboardSpeed": "31"},
      "Control Panel\\Desktop": {"MenuShowDelay": "400"}
    },
    "HKLM": {
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion": {
        "ProductName": "Windows 10 Home",
        "EditionID": "Core",
        "DisplayVersion": "22H2",
        "ReleaseId": "2009",
        "CurrentBuild": "22621",
        "CurrentBuildNumber": "22621",
        "UBR": 3007,
        "CurrentMajorVersionNumber": 10,
        "CurrentMinorVersionNumber": 0,
        "CurrentVersion": "6.3",
        "InstallationType": "Client",
        "SystemRoot": "C:\\WINDOWS"
      },
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0": {
        "ProcessorNameString": "12th Gen Intel(R) Core(TM) i7-12700H",
        "VendorIdentifier": "GenuineIntel",
        "Identifier": "Intel64 Family 6 Model 154 Stepping 3",
        "~MHz": 2300
      },
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\3": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\4": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\5": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\6": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\7": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\8": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\9": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\10": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\11": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\12": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\13": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\14": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\15": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\16": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\17": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\18": {},
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\19": {},
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0000": {
        "DriverDesc": "Intel(R) Iris(R) Xe Graphics",
        "ProviderName": "Intel Corporation",
        "DriverVersion": "31.0.101.4502"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0001": {
        "DriverDesc": "NVIDIA GeForce RTX 3060 Laptop GPU",
        "ProviderName": "NVIDIA",
        "DriverVersion": "31.0.15.3623",
        "DisableDynamicPstate": 0
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\Properties": {},
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0000": {
        "DriverDesc": "Intel(R) Wi-Fi 6 AX201 160MHz",
        "ProviderName": "Intel",
        "DriverVersion": "23.60.0.10",
        "RoamAggressiveness": "2",
        "*PMARPOffload": "1",
        "*PMNSOffload": "1",
        "MIMOPowerSaveMode": "3"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0001": {
        "DriverDesc": "Realtek PCIe GbE Family Controller",
        "ProviderName": "Realtek",
        "DriverVersion": "10.68.815.2023",
        "*InterruptModeration": "1",
        "*RSS": "1",
        "*LsoV2IPv4": "1",
        "*LsoV2IPv6": "1",
        "*EEE": "1",
        "AdvancedEEE": "1",
        "EnableGreenEthernet": "1",
        "PowerSavingMode": "1",
        "PowerDownPll": "1",
        "*SpeedDuplex": "0",
        "*FlowControl": "3"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\0002": {
        "DriverDesc": "Bluetooth Device (Personal Area Network)",
        "ProviderName": "Microsoft",
        "DriverVersion": "10.0.22621.1"
      },
      "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\Properties": {},
      "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers": {"HwSchMode": 2},
      "SYSTEM\\CurrentControlSet\\Control\\PriorityControl": {"Win32PrioritySeparation": 2},
      "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management": {"DisablePagingExecutive": 0, "LargeSystemCache": 0},
      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile": {
        "NetworkThrottlingIndex": 10,
        "SystemResponsiveness": 20
      },
      "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection": {},
      "SOFTWARE\\Policies\\Microsoft\\Windows\\CloudContent": {},
      "SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Error Reporting": {},
      "SYSTEM\\CurrentControlSet\\Services\\SysMain": {"Start": 2, "DisplayName": "SysMain"},
      "SYSTEM\\CurrentControlSet\\Services\\WSearch": {"Start": 2, "DisplayName": "Windows Search"},
      "SYSTEM\\CurrentControlSet\\Services\\DiagTrack": {
        "Start": 2,
        "DisplayName": "Connected User Experiences and Telemetry"
      },
      "SYSTEM\\CurrentControlSet\\Services\\dmwappushservice": {
        "Start": 3,
        "DisplayName": "Device Management Wireless Application Protocol (WAP) Push message Routing Service"
      },
      "SYSTEM\\CurrentControlSet\\Services\\WerSvc": {"Start": 3, "DisplayName": "Windows Error Reporting Service"},
      "SYSTEM\\CurrentControlSet\\Services\\kbdclass\\Parameters": {"ConnectMultiplePorts": 0},
      "SYSTEM\\CurrentControlSet\\Services\\mouclass\\Parameters": {"MouseDataQueueSize": 100, "ConnectMultiplePorts": 0},
      "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{6b1d0f2e-3c4a-4d5b-8e7f-9a0b1c2d3e4f}": {"EnableDHCP": 1},
      "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{a7e03b91-2f6c-4b8d-9e1a-5c7d3f0b2e64}": {
        "EnableDHCP": 1,
        "DhcpIPAddress": "10.0.0.17"
      }
    }
  }
})json";
}

}  // namespace tarvex::engine
