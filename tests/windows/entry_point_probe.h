// The interface of the entry point probe: a DLL built from the library's own sources, whose
// loader entry point is wrapped (ld --wrap=DllMain) so that every notification is seen just
// before the library's DllMain receives it and just after it returns, and whose import of
// DisableThreadLibraryCalls is wrapped too, so that the library's request is seen.
#ifndef QUORVEL_TESTS_WINDOWS_ENTRY_POINT_PROBE_H
#define QUORVEL_TESTS_WINDOWS_ENTRY_POINT_PROBE_H

// What the library's static objects held when a notification reached its entry point.
struct QuorvelProbeSnapshot {
  bool seen;             // the notification arrived
  bool wideDefault;      // quorvelw400::DEFAULT holds "DEFAULT"
  bool narrowDefault;    // quorvel400::DEFAULT holds "DEFAULT"
  bool wideSource;       // quorvelw400::SOURCE holds "SOURCE"
  bool narrowSource;     // quorvel400::SOURCE holds "SOURCE"
  bool enUsKnown;        // isKnownLocale("en_US"), in the wide family
  int lastOrdinal;       // the ordinal of zu_ZA, the last one numbered; -1 when it has none
  int entryPointResult;  // what the library's DllMain returned; -1 before it returned
};

// Everything seen from the load on.
struct QuorvelProbeReport {
  QuorvelProbeSnapshot atAttach;
  int disableCalls;           // calls of DisableThreadLibraryCalls
  bool disableDuringAttach;   // every one of them made while DLL_PROCESS_ATTACH was handled
  const void* disableModule;  // the module handle of the last call
  int disableResult;          // what the last call returned
  int threadNotifications;    // DLL_THREAD_ATTACH and DLL_THREAD_DETACH received
  int threadFailures;         // of those, the ones the library's DllMain answered with FALSE
};

// Exported by the probe DLL, unmangled, for GetProcAddress.
extern "C" {
// The report so far.
typedef const QuorvelProbeReport* (*QuorvelProbeReportFunction)();
// Where the state at DLL_PROCESS_DETACH is written; the memory must outlive the DLL.
typedef void (*QuorvelProbeDetachFunction)(QuorvelProbeSnapshot* report);
}

#endif  // QUORVEL_TESTS_WINDOWS_ENTRY_POINT_PROBE_H
