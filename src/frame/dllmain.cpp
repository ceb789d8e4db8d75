// The Windows loader's entry point. The C runtime's own startup code constructs the library's
// static objects before this sees DLL_PROCESS_ATTACH and destroys them after DLL_PROCESS_DETACH,
// so the entry point has nothing to build or tear down.
#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  // The library keeps no per-thread state, so thread notifications would be wasted work.
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
  return TRUE;
}

#endif
