// The entry point probe DLL. Linked with --wrap=DllMain, the C runtime's DllMainCRTStartup calls
// __wrap_DllMain below in place of the library's DllMain, which stays reachable as
// __real_DllMain. The C runtime constructs the static objects before it calls DllMain with
// DLL_PROCESS_ATTACH and destroys them after DllMain returns from DLL_PROCESS_DETACH, so the
// probe records what those objects hold at both points. Linked with
// --wrap=__imp_DisableThreadLibraryCalls, the library's call through its import reaches the
// pointer __wrap___imp_DisableThreadLibraryCalls below in place of the import.
#define WIN32_LEAN_AND_MEAN
#include "entry_point_probe.h"

#include <windows.h>

#include <string>

#include "quorvel400.h"
#include "quorvelw400.h"

using DisableThreadLibraryCallsFunction = BOOL(WINAPI*)(HMODULE);

extern "C" {
BOOL WINAPI __real_DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
extern DisableThreadLibraryCallsFunction __real___imp_DisableThreadLibraryCalls;
}

namespace {

quorvelw400::LocaleString wide(const char* ascii) {
  const std::string text(ascii);
  return quorvelw400::LocaleString(text.begin(), text.end());
}

// Reading a static object before its constructor ran reads zero-initialized storage, which
// the standard strings and maps of this C++ runtime take for empty: the snapshot then reports
// false and -1 rather than failing itself.
QuorvelProbeSnapshot takeSnapshot() {
  QuorvelProbeSnapshot snapshot{};
  snapshot.seen = true;
  snapshot.wideDefault = quorvelw400::DEFAULT == wide("DEFAULT");
  snapshot.narrowDefault = quorvel400::DEFAULT == "DEFAULT";
  snapshot.wideSource = quorvelw400::SOURCE == wide("SOURCE");
  snapshot.narrowSource = quorvel400::SOURCE == "SOURCE";
  snapshot.enUsKnown = quorvelw400::isKnownLocale(wide("en_US"));
  const int* ordinal = quorvelw400::lookupPriorityOrdinal(wide("zu_ZA"));
  snapshot.lastOrdinal = ordinal != nullptr ? *ordinal : -1;
  snapshot.entryPointResult = -1;
  return snapshot;
}

// Zero-initialized before any code of the DLL runs. The loader serializes the notifications,
// so they need no lock.
QuorvelProbeReport report;
QuorvelProbeSnapshot* detachReport;
bool inProcessAttach;

BOOL WINAPI recordDisableThreadLibraryCalls(HMODULE module) {
  const BOOL result = __real___imp_DisableThreadLibraryCalls(module);
  report.disableDuringAttach =
      (report.disableCalls == 0 || report.disableDuringAttach) && inProcessAttach;
  ++report.disableCalls;
  report.disableModule = module;
  report.disableResult = result;
  return result;
}

}  // namespace

extern "C" {

DisableThreadLibraryCallsFunction __wrap___imp_DisableThreadLibraryCalls =
    recordDisableThreadLibraryCalls;

__declspec(dllexport) const QuorvelProbeReport* quorvelProbeReport() { return &report; }

__declspec(dllexport) void quorvelProbeDetach(QuorvelProbeSnapshot* snapshot) {
  detachReport = snapshot;
}

BOOL WINAPI __wrap_DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  QuorvelProbeSnapshot* snapshot = nullptr;
  if (reason == DLL_PROCESS_ATTACH) {
    report.atAttach = takeSnapshot();
    snapshot = &report.atAttach;
  } else if (reason == DLL_PROCESS_DETACH && detachReport != nullptr) {
    *detachReport = takeSnapshot();
    snapshot = detachReport;
  }
  inProcessAttach = reason == DLL_PROCESS_ATTACH;
  const BOOL result = __real_DllMain(module, reason, reserved);
  inProcessAttach = false;
  if (snapshot != nullptr) snapshot->entryPointResult = result;
  if (reason == DLL_THREAD_ATTACH || reason == DLL_THREAD_DETACH) {
    ++report.threadNotifications;
    if (result != TRUE) ++report.threadFailures;
  }
  return result;
}

}  // extern "C"
