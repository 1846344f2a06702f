// The resources of VQSOCKS.DLL.
#pragma once

#define IDD_SOCKS 100
#define IDC_SOCKS_SERVER 101
#define IDC_SOCKS_PORT 102
#define IDC_SOCKS_USER 103
#define IDC_SOCKS_PASSWORD 104

#define IDS_SOCKS_BAD_PORT 1
#define IDS_SOCKS_NOT_SAVED 2
