// Pictures: side-by-side composition and PNG files through libpng, written
// under a temporary name and published by rename (or by link, where a name
// must not be replaced).
#include "io/picture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Where libpng's errors land: the message is kept and the write unwinds
// through longjmp to the one setjmp in pngEncode.
struct NPpngError {
    char message[200];
};

void pngFail(png_structp png, png_const_charp message) {
    auto* error = static_cast<NPpngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// Encodes the picture into the open file. False with the reason.
bool pngEncode(FILE* file, const NPpicture& picture, std::string* error) {
    NPpngError png_error{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_error, pngFail, pngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "no memory for the PNG encoder";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = png_error.message;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast compression with one fixed row filter: a film's frames are
    // written one each, and the adaptive filter choice triples the time for
    // files a tenth smaller.
    png_set_compression_level(png, 2);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    for (int row = 0; row < picture.height; ++row)
        png_write_row(png, picture.rgb.data() + stride * static_cast<size_t>(row));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes the picture whole to a new temporary file in `folder`, synced, with
// the permissions a new file gets. True with its name in `temp`; on failure
// nothing is left behind.
bool tempWrite(const std::string& folder, const NPpicture& picture, std::string* temp, std::string* error) {
    if (picture.width < 1 || picture.height < 1 ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
        *error = "no picture to write";
        return false;
    }
    std::string name = folder + "/.quor-picture-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = reason("cannot create a file in", folder);
        return false;
    }
    // mkstemp makes the file private; a picture gets what the umask allows.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        *error = reason("cannot write", name);
        close(fd);
        unlink(name.c_str());
        return false;
    }
    bool written = pngEncode(file, picture, error);
    if (written && (std::fflush(file) != 0 || fsync(fd) != 0)) {
        *error = reason("cannot write", name);
        written = false;
    }
    if (std::fclose(file) != 0 && written) {
        *error = reason("cannot write", name);
        written = false;
    }
    if (!written) {
        unlink(name.c_str());
        return false;
    }
    *temp = name;
    return true;
}

}  // namespace

NPpicture npPictureCompose(const NPpicture* eyes, int count) {
    if (count < 1) return {};
    for (int i = 1; i < count; ++i)
        if (eyes[i].width != eyes[0].width || eyes[i].height != eyes[0].height) return {};
    NPpicture out{eyes[0].width * count, eyes[0].height, {}};
    out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
    const size_t eye_row = static_cast<size_t>(eyes[0].width) * 3;
    for (int row = 0; row < out.height; ++row)
        for (int i = 0; i < count; ++i)
            std::memcpy(out.rgb.data() + (static_cast<size_t>(row) * count + static_cast<size_t>(i)) * eye_row,
                        eyes[i].rgb.data() + static_cast<size_t>(row) * eye_row, eye_row);
    return out;
}

bool npPngWrite(const std::string& path, const NPpicture& picture, std::string* error) {
    std::string temp;
    if (!tempWrite(folderOf(path), picture, &temp, error)) return false;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = reason("cannot write", path);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool npPngWriteNew(const std::string& folder, const std::string& stem, const NPpicture& picture, std::string* path,
                   std::string* error) {
    error->clear();
    std::string temp;
    if (!tempWrite(folder, picture, &temp, error)) return false;
    // A link fails on a name that exists, so no earlier picture is replaced,
    // even by another program writing at the same moment.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = folder + "/" + stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        if (link(temp.c_str(), name.c_str()) == 0) {
            unlink(temp.c_str());
            *path = name;
            return true;
        }
        if (errno != EEXIST) {
            *error = reason("cannot write", name);
            break;
        }
    }
    if (error->empty()) *error = "every name for the picture is taken in " + folder;
    unlink(temp.c_str());
    return false;
}

bool npPngRead(const std::string& path, NPpicture* picture, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}
