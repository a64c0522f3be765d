// Draw matrices: a 4 x 4 single-precision matrix in GL's column-major layout
// with the same post-multiplying translate, rotate and scale as the GL matrix
// stack. The tree walks build every node's frame with it on the CPU, so a
// tree of any depth is drawn without GL's matrix stack, whose depth is small.
#pragma once

struct NPmatrix {
    float m[16];  // column-major: element (row r, column c) at m[c * 4 + r]
};

NPmatrix npMatrixIdentity();

// Each multiplies `matrix` on the right, as glTranslatef, glRotatef and
// glScalef do with the current matrix.
void npMatrixTranslate(NPmatrix* matrix, float x, float y, float z);
void npMatrixRotate(NPmatrix* matrix, float degrees, float x, float y, float z);
void npMatrixScale(NPmatrix* matrix, float x, float y, float z);

// The point (x, y, z, 1) under `matrix`, written to out[0..2].
void npMatrixPoint(const NPmatrix& matrix, float x, float y, float z, float out[3]);
