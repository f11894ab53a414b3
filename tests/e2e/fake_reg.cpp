// Stands for the system's reg.exe in one end-to-end test: records how it
// was started in reg_record.txt in its current folder, takes two seconds,
// then leaves reg_done.txt there. A starter that does not wait for it
// starts the next program before the marker exists.
#include <windows.h>

#include "fake_record.h"

int wmain() {
  std::wstring folder = fake_record::CurrentFolder();
  if (!fake_record::WriteRecord(folder, L"reg_record",
                                fake_record::HowStarted())) {
    return 2;
  }
  Sleep(2000);
  return fake_record::WriteRecord(folder, L"reg_done", L"done\n") ? 0 : 2;
}
