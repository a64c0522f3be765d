// Draw matrices: CPU twins of glTranslatef, glRotatef and glScalef, so the
// tree walks can carry each level's frame themselves.
#include "render/draw_matrix.h"

#include <cmath>
#include <numbers>

NPmatrix npMatrixIdentity() {
    NPmatrix matrix{};
    matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
    return matrix;
}

void npMatrixTranslate(NPmatrix* matrix, float x, float y, float z) {
    float* m = matrix->m;
    for (int r = 0; r < 4; ++r) m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

void npMatrixRotate(NPmatrix* matrix, float degrees, float x, float y, float z) {
    // No turn, or a zero axis (GL leaves the matrix alone for that too): most
    // nodes have no rotation, so this spares three rotations per node.
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (degrees == 0.0f || length == 0.0) return;
    const double ax = x / length, ay = y / length, az = z / length;
    const double radians = degrees * (std::numbers::pi / 180.0);
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    // r[row][column] of the rotation, as glRotate defines it.
    const double r[3][3] = {
        {ax * ax * t + c, ax * ay * t - az * s, ax * az * t + ay * s},
        {ay * ax * t + az * s, ay * ay * t + c, ay * az * t - ax * s},
        {az * ax * t - ay * s, az * ay * t + ax * s, az * az * t + c},
    };
    float* m = matrix->m;
    float result[12];
    for (int c2 = 0; c2 < 3; ++c2)
        for (int row = 0; row < 4; ++row)
            result[c2 * 4 + row] = float(m[row] * r[0][c2] + m[4 + row] * r[1][c2] + m[8 + row] * r[2][c2]);
    for (int i = 0; i < 12; ++i) m[i] = result[i];
}

void npMatrixScale(NPmatrix* matrix, float x, float y, float z) {
    float* m = matrix->m;
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void npMatrixPoint(const NPmatrix& matrix, float x, float y, float z, float out[3]) {
    const float* m = matrix.m;
    for (int r = 0; r < 3; ++r) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}
