// The executor of the render commands: the GL function of each row of the command list, and the GL
// 1.1 entry points that are looked up by name, since an older OPENGL32 lacks them.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include <cstdint>
#include <span>

namespace xserver::glx {

// All of them or none.
struct OptionalGl {
  decltype(&glAreTexturesResident) areTexturesResident;
  decltype(&glDeleteTextures) deleteTextures;
  decltype(&glGenTextures) genTextures;
  decltype(&glIsTexture) isTexture;
  decltype(&glArrayElement) arrayElement;
  decltype(&glBindTexture) bindTexture;
  decltype(&glCopyTexImage1D) copyTexImage1D;
  decltype(&glCopyTexImage2D) copyTexImage2D;
  decltype(&glCopyTexSubImage1D) copyTexSubImage1D;
  decltype(&glCopyTexSubImage2D) copyTexSubImage2D;
  decltype(&glDrawArrays) drawArrays;
  decltype(&glDrawElements) drawElements;
  decltype(&glNormalPointer) normalPointer;
  decltype(&glTexCoordPointer) texCoordPointer;
  decltype(&glVertexPointer) vertexPointer;
  decltype(&glColorPointer) colorPointer;
  decltype(&glIndexPointer) indexPointer;
  decltype(&glEdgeFlagPointer) edgeFlagPointer;
  decltype(&glPolygonOffset) polygonOffset;
  decltype(&glPrioritizeTextures) prioritizeTextures;
  decltype(&glTexSubImage1D) texSubImage1D;
  decltype(&glTexSubImage2D) texSubImage2D;
  decltype(&glEnableClientState) enableClientState;
  decltype(&glDisableClientState) disableClientState;
};

// Looked up once; null members when OPENGL32 lacks any of them.
const OptionalGl& OptionalEntryPoints();

enum class CommandEffect { None, DrewLists };  // CallList, CallLists and the meshes draw what was kept

// On the GL thread, with the command's context current; the fields are prepared. A client of the
// other byte order unpacks its images with the swap-bytes mode turned over.
CommandEffect ExecuteGlCommand(uint16_t opcode, std::span<const uint8_t> fields, bool swapped);

}  // namespace xserver::glx
