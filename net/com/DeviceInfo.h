#pragma once
// The device and application identity that every game request carries, read
// from Linux: uname for the model and system version, the kernel's version for
// the build, the first non-loopback network interface's hardware address (or
// the configured "device_mac_address"), the locale's language, the UTC offset.
// Main thread (the envelope is built on the sender's thread). The world reset
// empties the cached object and removes the account source.
#include <functional>
#include <string>

#include "net/json/JSONNode.h"

// The cached "deviceInfo" object, built on first use:
// {"uuid","Device","OS","MacAddress","Lang","z"} in that order.
JSONNode buildDeviceInfo();
// Empties the cached object so that the next request builds it again (with the
// account logged in by then).
void resetDeviceInfo();

// uname's machine field, e.g. "x86_64".
std::string getDeviceModel();
// uname's release, e.g. "6.1.0-18-amd64".
std::string getSystemVersion();
// The kernel's version text (/proc/sys/kernel/version).
std::string getOSBuild();
// "Version " + getSystemVersion() + " (Build " + getOSBuild() + ")".
std::string getOSVersionText();
// 12 upper-case hex digits without separators: the configured value when set,
// else the first non-loopback interface with a non-zero hardware address; ""
// (logged, tried again next time) when there is none.
std::string getMacAddress();
// Local time's offset from UTC in seconds, now.
int getUTCOffset();
// The user's language from the locale variables (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG), as "zh-CN"; "en" for the C locale.
std::string getPreferredLanguage();
// A kernel variable by its dotted name ("kernel.version" reads
// /proc/sys/kernel/version) without its final line break; "unknown" when it is
// absent or empty.
std::string getSysctlString(const std::string& name);

// The store platform's account text ("<account id>-<app id>") comes from the
// store login helper above this layer, which installs its source at set-up.
// Without a source the account text is "".
void setPlatformAccountSource(std::function<std::string()> source);
std::string getPlatformAccountText();
