// The GL types of the render commands' fields, by their widths on the wire, for the code that reads
// the command list without OpenGL's own header.
#pragma once

#include <cstdint>

#include "xserver/ext/glx/gl_vector.h"

namespace xserver::glx::wire {

using GLbyte = int8_t;
using GLubyte = uint8_t;
using GLboolean = uint8_t;
using GLshort = int16_t;
using GLushort = uint16_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLsizei = int32_t;
using GLenum = uint32_t;
using GLbitfield = uint32_t;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

}  // namespace xserver::glx::wire
