// How the engine and the directory-definition wizard of vFtpLLib.dll call each other. Both bind
// these exports at run time.
#pragma once

#include "ftp/common/string_list.h"

namespace ftp {

// The engine's; it is only handed back.
struct ListingParser;

struct FieldDefinition {
  BYTE reserved[12];
  char name[252];
  char* heading;  // the wizard supplies both buffers
  int headingSize;
  char* instruction;
  int instructionSize;
  int start;
  int length;
};

// A field's place in one line of the listing.
struct FieldInfo {
  int size = sizeof(FieldInfo);
  int page = 0;  // the field's number again
  int line = 0;
  int field = 0;
  int start = 0;
  int length = 0;
};

}  // namespace ftp

extern "C" {

// Of vFtpCom.dll. Apart from the first they give 0 for success.
int WINAPI vFtpPars_CustomRuleExists(ftp::ListingParser* parser);
int WINAPI vFtpPars_DeleteCustomRule(ftp::ListingParser* parser);
int WINAPI vFtpPars_SetServerData(ftp::ListingParser* parser, int serverType);
int WINAPI vFtpPars_GetFirstField(ftp::ListingParser* parser);
int WINAPI vFtpPars_GetNextField(ftp::ListingParser* parser, ftp::FieldDefinition* field);
int WINAPI vFtpPars_GetFieldInfo(ftp::ListingParser* parser, ftp::FieldInfo* info);
int WINAPI vFtpPars_SetFieldInfo(ftp::ListingParser* parser, const ftp::FieldInfo* info);
int WINAPI vFtpPars_WizardFinished(ftp::ListingParser* parser, BOOL finished);

// Of vFtpLLib.dll. True when the wizard ended with Finish.
BOOL WINAPI vFtpLLib_DefineServerWizard(HWND owner, ftp::ListingParser* parser, const ftp::CStringList* banner,
                                        const ftp::CStringList* serverTypes, const ftp::CStringList* listing,
                                        int serverType);
}
