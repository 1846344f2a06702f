/*
 * Holds the registry entries as one constant table and fills in their placeholders.
 * RegistrationEntries hands out the table, and its user passes the key, value name and value of an
 * entry through ExpandRegistrationTemplate with the same list of values. The group tells where an
 * entry is written, and the two flags steer only the check at start-up: an entry without them is
 * still written with its group. Entries keep their table order when they are written.
 */
#include "terminal/automation/object/registration_table.h"

namespace terminal::automation {
namespace {

using enum RegistrationGroup;

// Named so that the two flags can be told apart in the rows below. A checked entry that is missing
// makes the start write the registration again.
constexpr bool kChecked = true;
// Set only on rows whose value is fixed text. Rows with folders or file names in their value are
// not compared, since these differ from one installation to the next.
constexpr bool kCompared = true;

// !1 class, !2 type library, !3 interface, !4 program folder, !5 program file, !6 help folder, !7 product name,
// !8 command-line suffix, !9 short program folder.
constexpr RegistrationEntry kEntries[] = {
    {Product, kChecked, false, "", "Application Executable", "!4\\!5"},
    {Product, kChecked, false, "", "Product Name", "!7"},
    {Product, kChecked, false, "", "Command Line", " /U!8"},
    {Product, kChecked, false, "", "Command Line Format", " /S %s!8"},
    {Types, false, false, "Kesta.Application.5", "", "Kesta 5.x Application"},
    {Types, false, false, "Kesta.Application.5\\CLSID", "", "!1"},
    {Types, false, false, "Kesta.Application.6", "", "Kesta Session"},
    {Types, false, false, "Kesta.Application.6\\CLSID", "", "!1"},
    {Types, false, false, "Kesta.Application.6\\DefaultIcon", "", "!4\\!5,0"},
    {Types, false, false, "Kesta.Application.6\\DocObject", "", "0"},
    {Types, false, false, "Kesta.Application", "", "Kesta Session"},
    {Types, false, false, "Kesta.Application\\CLSID", "", "!1"},
    {Classes, kChecked, kCompared, "CLSID\\!1", "", "Kesta Session"},
    {Classes, kChecked, kCompared, "CLSID\\!1\\ProgID", "", "Kesta.Application.6"},
    {Classes, kChecked, kCompared, "CLSID\\!1\\VersionIndependentProgID", "", "Kesta.Application"},
    // Quoted, for a folder with blanks in its name. The user's folder is the program's own choice, since /U would
    // need a folder after it.
    {Classes, kChecked, false, "CLSID\\!1\\LocalServer32", "", "\"!9\\!5\" /Automation /N"},
    {Classes, kChecked, kCompared, "CLSID\\!1\\InProcHandler32", "", "OLE32.DLL"},
    {Classes, kChecked, false, "CLSID\\!1\\DefaultIcon", "", "!4\\!5,0"},
    {Classes, kChecked, kCompared, "CLSID\\!1\\Programmable", "", ""},
    {Classes, kChecked, kCompared, "CLSID\\!1\\DocObject", "", "0"},
    {Classes, kChecked, kCompared, "TypeLib\\!2", "", ""},
    {Classes, kChecked, kCompared, "TypeLib\\!2\\2.0", "", "Kesta Session"},
    {Classes, kChecked, false, "TypeLib\\!2\\2.0\\HELPDIR", "", "!6"},
    {Classes, kChecked, false, "TypeLib\\!2\\2.0\\409\\win32", "", "!4\\ksk6x.tlb"},
#ifdef _WIN64
    // A 64-bit program's clients look here as well.
    {Classes, kChecked, false, "TypeLib\\!2\\2.0\\409\\win64", "", "!4\\ksk6x.tlb"},
#endif
    {Classes, false, false, "Interface\\!3", "", "Application"},
    {Classes, false, false, "Interface\\!3\\ProxyStubClsid", "", "{00020420-0000-0000-C000-000000000046}"},
    {Classes, false, false, "Interface\\!3\\NumMethods", "", "7"},
    {Classes, false, false, "Interface\\!3\\BaseInterface", "", "{00020400-0000-0000-C000-000000000046}"},
    {Classes, false, false, "MIME\\Database\\Content Type\\application/x-vantorel-vt", "Extension", ".ksw"},
    {Types, kChecked, false, ".ksw", "", "KestaS"},
    {Types, kChecked, false, ".ksw", "Content Type", "application/x-vantorel-vt"},
    {Types, kChecked, false, "KestaS", "", "Kesta Session"},
    {Types, false, false, "KestaS\\CLSID", "", "!1"},
    {Types, false, false, "KestaS\\DefaultIcon", "", "!4\\!5,8"},
    {Types, kChecked, false, "KestaS\\DocObject", "", "0"},
    {Types, false, false, "KestaS\\shell\\open\\command", "", "\"!4\\!5\" /s \"%1\""},
    {Types, false, false, ".ZAV", "", "VantorelZAV"},
    {Types, false, false, "VantorelZAV", "", "Vantorel Connection Settings"},
    {Types, false, false, "VantorelZAV\\DefaultIcon", "", "!4\\!5,17"},
    {Types, false, false, ".ZIZ", "", "VantorelZIZ"},
    {Types, false, false, "VantorelZIZ", "", "Vantorel Color Settings"},
    {Types, false, false, "VantorelZIZ\\DefaultIcon", "", "!4\\!5,17"},
    {Types, false, false, ".VOD", "", "VantorelVOD"},
    {Types, false, false, "VantorelVOD", "", "Vantorel Keyboard and Mouse Settings"},
    {Types, false, false, "VantorelVOD\\DefaultIcon", "", "!4\\!5,17"},
    {Types, false, false, ".ZAD", "", "VantorelZAD"},
    {Types, false, false, "VantorelZAD", "", "Vantorel Menu Settings"},
    {Types, false, false, "VantorelZAD\\DefaultIcon", "", "!4\\!5,17"},
    {Types, false, false, ".RIR", "", "VantorelRIR"},
    {Types, false, false, "VantorelRIR", "", "Vantorel Hotspots Settings"},
    {Types, false, false, "VantorelRIR\\DefaultIcon", "", "!4\\!5,17"},
    {Types, false, false, ".DUZ", "", "VantorelDUZ"},
    {Types, false, false, "VantorelDUZ", "", "Vantorel Toolbar Settings"},
    {Types, false, false, "VantorelDUZ\\DefaultIcon", "", "!4\\!5,17"},
    {Types, false, false, ".YEV", "", "VantorelYEV"},
    {Types, false, false, "VantorelYEV", "", "Vantorel Trace File"},
    {Types, false, false, "VantorelYEV\\DefaultIcon", "", "!4\\!5,12"},
    {Types, false, false, ".YCL", "", "VantorelYCL"},
    {Types, false, false, "VantorelYCL", "", "Vantorel Command File"},
    {Types, false, false, "VantorelYCL\\DefaultIcon", "", "!4\\!5,10"},
    {Types, false, false, "VantorelYCL\\shell\\open\\command", "", "\"!4\\!5\" /ycls \"%1\""},
    {Types, false, false, ".YC2", "", "VantorelYC2"},
    {Types, false, false, "VantorelYC2", "", "Kesta Command File"},
    {Types, false, false, "VantorelYC2\\DefaultIcon", "", "!4\\!5,9"},
    {Types, false, false, "VantorelYC2\\shell\\open\\command", "", "\"!4\\!5\" /ycls \"%1\""},
};
#ifndef _WIN64
// Catches a row that is lost or added by accident, so the number changes along with the table. The
// 64-bit build has one row more, the win64 one, and is not counted here.
static_assert(std::size(kEntries) == 65);
#endif

}  // namespace

// The span points into a constant table that lasts as long as the program, so callers may keep it.
std::span<const RegistrationEntry> RegistrationEntries() { return kEntries; }

// Replaces the placeholders in one pass. With C:\Kesta as value 4 and a.exe as value 5, "!4\\!5,0"
// in the source gives C:\Kesta\a.exe,0. Inserted values are not searched again, so a "!" in a
// folder name stays as it is. A "%1" passes through untouched for the shell to fill in.
std::optional<std::string> ExpandRegistrationTemplate(std::string_view text, std::span<const std::string> values) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '!') {
      out += text[i];
      continue;
    }
    // Steps on to the character after "!". A "!" at the very end has none, and the whole template
    // is refused.
    if (++i == text.size()) return std::nullopt;
    if (text[i] == '!') {
      out += '!';
      continue;
    }
    // One digit is the whole number, so "!12" is value 1 followed by "2". With nine values "!0"
    // and letters fall outside the range: "A" gives 17.
    const int number = text[i] - '0';
    if (number < 1 || number > static_cast<int>(values.size())) return std::nullopt;
    // Placeholders count from 1 and the span from 0.
    out += values[number - 1];
  }
  return out;
}

}  // namespace terminal::automation
