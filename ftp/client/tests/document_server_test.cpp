// The client as a document server, created by a container.
#include "ftp/client/server/document_server.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <ole2.h>

#include <string>

#include "base/com/ptr.h"
#include "testing/desktop.h"

namespace ftp {
namespace {

TEST(DocumentServerTest, AContainerGetsAnItemThatStoresItself) {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  // A start of its own registers the class.
  desktop.Start("vFtpC.exe", "/VFS none.vfs");
  EXPECT_EQ(testing::Desktop::AnswerMessageBox(), "Error opening script file.");

  com::Ptr<IOleObject> item;
  ASSERT_EQ(CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IOleObject, item.PutVoid()), S_OK);
  CLSID id{};
  EXPECT_EQ(item->GetUserClassID(&id), S_OK);
  EXPECT_EQ(id, kDocumentClassId);
  SIZEL size{};
  EXPECT_EQ(item->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 3000);
  EXPECT_EQ(size.cy, 3000);

  com::Ptr<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put()), S_OK);
  com::Ptr<IStorage> storage;
  ASSERT_EQ(
      StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.Put()),
      S_OK);
  const auto persist = com::Query<IPersistStorage>(item.Get());
  ASSERT_TRUE(persist);
  EXPECT_EQ(persist->Save(storage.Get(), FALSE), S_OK);
  com::Ptr<IStream> stream;
  ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put()), S_OK);
  uint32_t length = 1;
  ULONG read = 0;
  EXPECT_EQ(stream->Read(&length, sizeof length, &read), S_OK);
  std::string name(length, '\0');
  EXPECT_EQ(stream->Read(name.data(), length, &read), S_OK);
  // Not connected, the engine stands on the template of new sites.
  EXPECT_EQ(name, "Default");
  item->Close(OLECLOSE_NOSAVE);
}

}  // namespace
}  // namespace ftp
