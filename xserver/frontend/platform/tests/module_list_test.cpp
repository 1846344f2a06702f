#include "xserver/frontend/platform/module_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "base/win/module.h"

namespace xserver {
namespace {

std::vector<ModuleEntry> Walk() {
  std::vector<ModuleEntry> modules;
  if (!StartModuleWalk()) return modules;
  for (auto module = FirstModule(); module; module = NextModule()) modules.push_back(*module);
  EndModuleWalk();
  return modules;
}

const ModuleEntry* Find(const std::vector<ModuleEntry>& modules, const std::string& name) {
  for (const ModuleEntry& module : modules)
    if (module.name == name) return &module;
  return nullptr;
}

TEST(ModuleList, NamesEachImageOfTheProcessOnceWithItsFile) {
  ASSERT_TRUE(BeginModuleList(GetCurrentProcessId()));
  ASSERT_TRUE(BeginModuleList(GetCurrentProcessId()));  // nested, sharing the process
  EndModuleList();
  const std::vector<ModuleEntry> modules = Walk();
  EndModuleList();
  const ModuleEntry* own = Find(modules, "XSERVER_FRONTEND_PLATFORM_TEST");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(base::EqualsIgnoringCase(own->path, win::ModulePath(nullptr))) << own->path;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExA(own->path.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(own->size, static_cast<int64_t>(data.nFileSizeLow));
  EXPECT_NE(Find(modules, "KERNEL32"), nullptr);
  size_t owns = 0;
  for (const ModuleEntry& module : modules) owns += module.name == own->name;
  EXPECT_EQ(owns, 1u);
  EXPECT_FALSE(StartModuleWalk());  // the list has ended
}

}  // namespace
}  // namespace xserver
