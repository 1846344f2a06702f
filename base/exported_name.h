// The link name of a function that a DLL exports under its plain name.
//
// On 32 bits a WINAPI function's symbol carries an "@n" suffix, while the suite's DLLs export plain
// names. Declaring the function with its plain name lets a program link to such a DLL directly, on
// both widths, and lets the DLL's own definition match its export without a fix-up.
#pragma once

#define SUITE_LABEL_TEXT(prefix) #prefix
#define SUITE_LABEL_PREFIX(prefix) SUITE_LABEL_TEXT(prefix)

// BOOL WINAPI Function(int argument) SUITE_EXPORTED_AS(Function);
#define SUITE_EXPORTED_AS(name) __asm__(SUITE_LABEL_PREFIX(__USER_LABEL_PREFIX__) #name)
