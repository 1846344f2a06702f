#include "terminal/automation/object/errors.h"

#include <algorithm>
#include <iterator>

#include "terminal/resources/automation_ids.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

constexpr unsigned long kHelpContext = 1000;

struct ErrorRow {
  AutomationError error;
  unsigned textId;
};

constexpr ErrorRow kErrors[] = {
    {AutomationError::OutOfMemory, IDS_AUTOMATION_OUT_OF_MEMORY},
    {AutomationError::ResultNotRepresentable, IDS_AUTOMATION_RESULT_NOT_REPRESENTABLE},
    {AutomationError::AutomationDisabled, IDS_AUTOMATION_DISABLED},
    {AutomationError::NoTypeInformation, IDS_AUTOMATION_NO_TYPE_INFORMATION},
    {AutomationError::NotImplemented, IDS_AUTOMATION_NOT_IMPLEMENTED},
    {AutomationError::AbortedByUser, IDS_AUTOMATION_ABORTED_BY_USER},
    {AutomationError::OperationFailed, IDS_AUTOMATION_OPERATION_FAILED},
    {AutomationError::InvalidArgument, IDS_AUTOMATION_INVALID_ARGUMENT},
    {AutomationError::TypeMismatch, IDS_AUTOMATION_TYPE_MISMATCH},
    {AutomationError::ReadOnlyProperty, IDS_AUTOMATION_READ_ONLY_PROPERTY},
    {AutomationError::InvalidBuiltInFunction, IDS_AUTOMATION_INVALID_BUILT_IN_FUNCTION},
    {AutomationError::InvalidYCLExpression, IDS_AUTOMATION_INVALID_YCLEXPRESSION},
    {AutomationError::InvalidTerminator, IDS_AUTOMATION_INVALID_TERMINATOR},
    {AutomationError::Timeout, IDS_AUTOMATION_TIMEOUT},
    {AutomationError::ExpectOneDArray, IDS_AUTOMATION_EXPECT_ONE_DARRAY},
    {AutomationError::ExpectStringArray, IDS_AUTOMATION_EXPECT_STRING_ARRAY},
    {AutomationError::EmptyWaitForArray, IDS_AUTOMATION_EMPTY_WAIT_FOR_ARRAY},
    {AutomationError::PutPropertyFailed, IDS_AUTOMATION_PUT_PROPERTY_FAILED},
    {AutomationError::VantorelBusy, IDS_AUTOMATION_VANTOREL_BUSY},
    {AutomationError::BadTimeArgument, IDS_AUTOMATION_BAD_TIME_ARGUMENT},
    {AutomationError::BadDateArgument, IDS_AUTOMATION_BAD_DATE_ARGUMENT},
    {AutomationError::InvalidPropertyValue, IDS_AUTOMATION_INVALID_PROPERTY_VALUE},
    {AutomationError::AlreadyInServerMode, IDS_AUTOMATION_ALREADY_IN_SERVER_MODE},
    {AutomationError::InvalidTransferType, IDS_AUTOMATION_INVALID_TRANSFER_TYPE},
    {AutomationError::InvalidIfFileExists, IDS_AUTOMATION_INVALID_IF_FILE_EXISTS},
    {AutomationError::MissingHostFilename, IDS_AUTOMATION_MISSING_HOST_FILENAME},
    {AutomationError::MissingLocalFilename, IDS_AUTOMATION_MISSING_LOCAL_FILENAME},
    {AutomationError::OneXferAtATime, IDS_AUTOMATION_ONE_XFER_AT_ATIME},
    {AutomationError::NotConnected, IDS_AUTOMATION_NOT_CONNECTED},
    {AutomationError::ProfileLocked, IDS_AUTOMATION_PROFILE_LOCKED},
    {AutomationError::NeedLockPassword, IDS_AUTOMATION_NEED_LOCK_PASSWORD},
    {AutomationError::NeedUnlockPassword, IDS_AUTOMATION_NEED_UNLOCK_PASSWORD},
    {AutomationError::CantUnlockProfile, IDS_AUTOMATION_CANT_UNLOCK_PROFILE},
    {AutomationError::LocalFileExists, IDS_AUTOMATION_LOCAL_FILE_EXISTS},
    {AutomationError::TransferProtocol, IDS_AUTOMATION_TRANSFER_PROTOCOL},
    {AutomationError::TransferFailed, IDS_AUTOMATION_TRANSFER_FAILED},
    {AutomationError::TransferComFailed, IDS_AUTOMATION_TRANSFER_COM_FAILED},
    {AutomationError::TransferTraceFailed, IDS_AUTOMATION_TRANSFER_TRACE_FAILED},
    {AutomationError::NoHostResponse, IDS_AUTOMATION_NO_HOST_RESPONSE},
    {AutomationError::HostTransferError, IDS_AUTOMATION_HOST_TRANSFER_ERROR},
    {AutomationError::NoUpdateTransfer, IDS_AUTOMATION_NO_UPDATE_TRANSFER},
    {AutomationError::TransferLinkFailed, IDS_AUTOMATION_TRANSFER_LINK_FAILED},
    {AutomationError::CantStartTransfer, IDS_AUTOMATION_CANT_START_TRANSFER},
    {AutomationError::IncompatibleHost, IDS_AUTOMATION_INCOMPATIBLE_HOST},
    {AutomationError::InvalidTerminalKey, IDS_AUTOMATION_INVALID_TERMINAL_KEY},
    {AutomationError::LocalFileDoesNotExist, IDS_AUTOMATION_LOCAL_FILE_DOES_NOT_EXIST},
    {AutomationError::CantReadFromFile, IDS_AUTOMATION_CANT_READ_FROM_FILE},
    {AutomationError::CantWriteToFile, IDS_AUTOMATION_CANT_WRITE_TO_FILE},
    {AutomationError::CantOpenLocalFile, IDS_AUTOMATION_CANT_OPEN_LOCAL_FILE},
    {AutomationError::CantCreateLocalFile, IDS_AUTOMATION_CANT_CREATE_LOCAL_FILE},
    {AutomationError::AccessDenied, IDS_AUTOMATION_ACCESS_DENIED},
    {AutomationError::OutOfDiskSpace, IDS_AUTOMATION_OUT_OF_DISK_SPACE},
    {AutomationError::InvalidTraceType, IDS_AUTOMATION_INVALID_TRACE_TYPE},
    {AutomationError::CommandDisabled, IDS_AUTOMATION_COMMAND_DISABLED},
    {AutomationError::AlreadyTracing, IDS_AUTOMATION_ALREADY_TRACING},
    {AutomationError::InvalidTarget, IDS_AUTOMATION_INVALID_TARGET},
    {AutomationError::FastTransferFailed, IDS_AUTOMATION_FAST_TRANSFER_FAILED},
    {AutomationError::InvalidKeyModifiers, IDS_AUTOMATION_INVALID_KEY_MODIFIERS},
    {AutomationError::InvalidKeyName, IDS_AUTOMATION_INVALID_KEY_NAME},
    {AutomationError::InvalidCommandType, IDS_AUTOMATION_INVALID_COMMAND_TYPE},
    {AutomationError::KeyReserved, IDS_AUTOMATION_KEY_RESERVED},
    {AutomationError::InvalidScanType, IDS_AUTOMATION_INVALID_SCAN_TYPE},
    {AutomationError::InvalidScanCode, IDS_AUTOMATION_INVALID_SCAN_CODE},
    {AutomationError::InvalidScanName, IDS_AUTOMATION_INVALID_SCAN_NAME},
    {AutomationError::InvalidSessionType, IDS_AUTOMATION_INVALID_SESSION_TYPE},
    {AutomationError::ProductNotFound, IDS_AUTOMATION_PRODUCT_NOT_FOUND},
    {AutomationError::DDEStringTooLong, IDS_AUTOMATION_DDESTRING_TOO_LONG},
    {AutomationError::DDENoResponse, IDS_AUTOMATION_DDENO_RESPONSE},
    {AutomationError::DDEInvalidID, IDS_AUTOMATION_DDEINVALID_ID},
    {AutomationError::DDEConvLimit, IDS_AUTOMATION_DDECONV_LIMIT},
    {AutomationError::DDEServerTimeout, IDS_AUTOMATION_DDESERVER_TIMEOUT},
    {AutomationError::DDEServerBusy, IDS_AUTOMATION_DDESERVER_BUSY},
    {AutomationError::AlreadyConnected, IDS_AUTOMATION_ALREADY_CONNECTED},
    {AutomationError::ConnectionError, IDS_AUTOMATION_CONNECTION_ERROR},
    {AutomationError::StringTooLarge, IDS_AUTOMATION_STRING_TOO_LARGE},
    {AutomationError::CantWriteConnectionDir, IDS_AUTOMATION_CANT_WRITE_CONNECTION_DIR},
    {AutomationError::CantFindConnectionDir, IDS_AUTOMATION_CANT_FIND_CONNECTION_DIR},
    {AutomationError::InvalidConnectionValue, IDS_AUTOMATION_INVALID_CONNECTION_VALUE},
    {AutomationError::InvalidConnectionKeyword, IDS_AUTOMATION_INVALID_CONNECTION_KEYWORD},
    {AutomationError::ConnectionValueReadOnly, IDS_AUTOMATION_CONNECTION_VALUE_READ_ONLY},
    {AutomationError::ConnectionTypeReadOnly, IDS_AUTOMATION_CONNECTION_TYPE_READ_ONLY},
    {AutomationError::NoSelection, IDS_AUTOMATION_NO_SELECTION},
    {AutomationError::NothingFound, IDS_AUTOMATION_NOTHING_FOUND},
    {AutomationError::InvalidYCLCommand, IDS_AUTOMATION_INVALID_YCLCOMMAND},
    {AutomationError::InvalidKeywordForType, IDS_AUTOMATION_INVALID_KEYWORD_FOR_TYPE},
    {AutomationError::DisconnectedDuringWait, IDS_AUTOMATION_DISCONNECTED_DURING_WAIT},
    {AutomationError::NeedNativeHost, IDS_AUTOMATION_NEED_NATIVE_HOST},
    {AutomationError::NeedNewerHost, IDS_AUTOMATION_NEED_NEWER_HOST},
    {AutomationError::HostCommandFailed, IDS_AUTOMATION_HOST_COMMAND_FAILED},
    {AutomationError::CommandNotValidInAnsiMode, IDS_AUTOMATION_COMMAND_NOT_VALID_IN_ANSI_MODE},
    {AutomationError::CommandOnlyValidInAnsiMode, IDS_AUTOMATION_COMMAND_ONLY_VALID_IN_ANSI_MODE},
    {AutomationError::CantOpenInternetSession, IDS_AUTOMATION_CANT_OPEN_INTERNET_SESSION},
    {AutomationError::CantConnectToFTPHost, IDS_AUTOMATION_CANT_CONNECT_TO_FTPHOST},
    {AutomationError::CantLogInToFTPHost, IDS_AUTOMATION_CANT_LOG_IN_TO_FTPHOST},
    {AutomationError::HostFileDoesntExist, IDS_AUTOMATION_HOST_FILE_DOESNT_EXIST},
    {AutomationError::CantOpenFileOnHost, IDS_AUTOMATION_CANT_OPEN_FILE_ON_HOST},
    {AutomationError::FTPLogInCancelled, IDS_AUTOMATION_FTPLOG_IN_CANCELLED},
    {AutomationError::CantUpdateFile, IDS_AUTOMATION_CANT_UPDATE_FILE},
    {AutomationError::HostFileExists, IDS_AUTOMATION_HOST_FILE_EXISTS},
    {AutomationError::MethodNotValid, IDS_AUTOMATION_METHOD_NOT_VALID},
    {AutomationError::NotInFTPServerMode, IDS_AUTOMATION_NOT_IN_FTPSERVER_MODE},
};

}  // namespace

ErrorDescription DescribeError(int number) {
  const auto code = static_cast<std::uint16_t>(number);
  const auto row = std::ranges::find(kErrors, static_cast<AutomationError>(code), &ErrorRow::error);
  if (row == std::end(kErrors)) return {LoadLangString(IDS_AUTOMATION_UNKNOWN_ERROR, {std::to_string(code)}), 0};
  return {LoadLangString(row->textId), kHelpContext};
}

}  // namespace terminal::automation
