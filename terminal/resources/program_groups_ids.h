// Ids of the texts of the conversations with the Program Manager.
#pragma once

#define IDS_DDE_CLIENT_FAILED 12407
