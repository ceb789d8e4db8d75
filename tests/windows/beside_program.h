// The path of a DLL that lies beside the running program, where the loader itself finds it.
#ifndef QUORVEL_TESTS_WINDOWS_BESIDE_PROGRAM_H
#define QUORVEL_TESTS_WINDOWS_BESIDE_PROGRAM_H

#include <windows.h>

#include <string>

namespace quorvel_test {

inline std::wstring besideThisProgram(const std::string& name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, length > 0 && length < MAX_PATH ? length : 0);
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + std::wstring(name.begin(), name.end());
}

}  // namespace quorvel_test

#endif
