// The setting item table and the SET keyword table as the sources describe them, and their stored form, which the
// program carries as resources and the setting store decodes at start-up.
#pragma once

#include <map>
#include <span>
#include <string>

#include "base/bytes.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_resources.h"
#include "terminal/common/settings/setting_rows.h"

namespace terminal {

std::span<const SettingRow> SettingRows();
std::span<const SettingKeyword> SetKeywordRows();

struct StoredSettingTables {
  base::ByteVector items;
  base::ByteVector keywords;
  std::map<unsigned, std::string> programTexts;  // external names, value names and default texts by string id
};

// The first string id of the program's own string table that the item table uses.
constexpr unsigned kFirstSettingTextId = 1000;

StoredSettingTables EncodeSettingTables();
// The resource script that carries the tables in the program.
std::string SettingTablesScript(const StoredSettingTables& tables);
// The encoded tables, for programs that carry no resources of their own.
const SettingTableSource& BuiltInSettingTables();

}  // namespace terminal
