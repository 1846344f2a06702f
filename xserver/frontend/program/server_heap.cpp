// Every allocation of the server goes through its allocator, so that the records it makes pools for come from them.
#include <new>

#include "xserver/core/allocator/allocator.h"

void* operator new(std::size_t size) {
  if (void* block = xserver::Xalloc(size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return xserver::Xalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return xserver::Xalloc(size); }
void operator delete(void* block) noexcept { xserver::Xfree(block); }
void operator delete[](void* block) noexcept { xserver::Xfree(block); }
void operator delete(void* block, std::size_t) noexcept { xserver::Xfree(block); }
void operator delete[](void* block, std::size_t) noexcept { xserver::Xfree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { xserver::Xfree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { xserver::Xfree(block); }
