// The DLL's entry point under the Windows loader: the static objects are complete before it
// sees DLL_PROCESS_ATTACH and still complete when it sees DLL_PROCESS_DETACH, it asks for no
// thread notifications, and it reports success for every notification.
//
// The test loads the probe DLL (entry_point_probe.cpp): the library's sources and its DllMain,
// with the entry point wrapped so that the probe records the state around each notification.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "beside_program.h"
#include "entry_point_probe.h"

#ifndef QUORVEL_PROBE_NAME
#error "QUORVEL_PROBE_NAME must name the probe DLL, which lies beside this program"
#endif

namespace {

// The probe is found beside this program, as the loader itself would find it.
std::wstring probePath() { return quorvel_test::besideThisProgram(QUORVEL_PROBE_NAME); }

template <typename T>
T probeFunction(HMODULE probe, const char* name) {
  const FARPROC procedure = GetProcAddress(probe, name);
  if (procedure == nullptr) ADD_FAILURE() << "GetProcAddress " << name << ": " << GetLastError();
  T function;
  static_assert(sizeof function == sizeof procedure, "an export is one address");
  std::memcpy(&function, &procedure, sizeof function);
  return function;
}

void expectComplete(const QuorvelProbeSnapshot& snapshot) {
  EXPECT_TRUE(snapshot.seen);
  EXPECT_TRUE(snapshot.wideDefault);
  EXPECT_TRUE(snapshot.narrowDefault);
  EXPECT_TRUE(snapshot.wideSource);
  EXPECT_TRUE(snapshot.narrowSource);
  EXPECT_TRUE(snapshot.enUsKnown);
  EXPECT_EQ(snapshot.lastOrdinal, 222);  // numbering, the last step of the registry, is done
  EXPECT_EQ(snapshot.entryPointResult, TRUE);
}

DWORD WINAPI doNothing(LPVOID) { return 0; }

TEST(EntryPoint, SeesCompleteStaticObjectsAndReportsSuccess) {
  const std::wstring path = probePath();
  ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "the probe must not be linked";
  HMODULE probe = LoadLibraryW(path.c_str());
  ASSERT_NE(probe, nullptr) << "LoadLibraryW: error " << GetLastError();
  const auto report = probeFunction<QuorvelProbeReportFunction>(probe, "quorvelProbeReport");
  const auto detach = probeFunction<QuorvelProbeDetachFunction>(probe, "quorvelProbeDetach");
  ASSERT_TRUE(report && detach);

  {
    SCOPED_TRACE("DLL_PROCESS_ATTACH");
    expectComplete(report()->atAttach);
  }
  // The entry point asks, once and while it handles the process attach, for its own module.
  EXPECT_EQ(report()->disableCalls, 1);
  EXPECT_TRUE(report()->disableDuringAttach);
  EXPECT_EQ(report()->disableModule, static_cast<const void*>(probe));

  // A thread that starts and ends after the load. The loader may refuse the request: the mingw
  // C runtime gives every DLL a TLS directory, and a DLL with static TLS cannot turn thread
  // notifications off. Then the entry point gets them, and answers each with success.
  HANDLE thread = CreateThread(nullptr, 0, doNothing, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  if (report()->disableResult) {
    EXPECT_EQ(report()->threadNotifications, 0);
  }
  EXPECT_EQ(report()->threadFailures, 0);
  std::printf("DisableThreadLibraryCalls returned %d; %d thread notifications\n",
              report()->disableResult, report()->threadNotifications);

  QuorvelProbeSnapshot atDetach{};
  detach(&atDetach);
  ASSERT_TRUE(FreeLibrary(probe));
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "FreeLibrary() did not unload the probe";
  {
    SCOPED_TRACE("DLL_PROCESS_DETACH");
    expectComplete(atDetach);
  }
}

}  // namespace
