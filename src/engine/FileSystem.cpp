#include "engine/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/Web.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {
std::string g_dataPath;
bool g_crashBeforeRename = false;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

const std::string& FileSystem::PersistentDataPath() {
  if (g_dataPath.empty()) {
    char* p = SDL_GetPrefPath("cubedrive", "cubedrive");
    if (p) {
      g_dataPath = p;
      SDL_free(p);
    } else {
      const char* home = std::getenv("HOME");
      g_dataPath = std::string(home ? home : ".") + "/.local/share/cubedrive";
    }
    while (g_dataPath.size() > 1 && g_dataPath.back() == '/') g_dataPath.pop_back();
    CreateDirectories(g_dataPath);
  }
  return g_dataPath;
}

void FileSystem::SetPersistentDataPath(const std::string& path) {
  g_dataPath = path;
  while (g_dataPath.size() > 1 && g_dataPath.back() == '/') g_dataPath.pop_back();
  if (!g_dataPath.empty()) CreateDirectories(g_dataPath);
}

bool FileSystem::FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool FileSystem::DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileSystem::CreateDirectories(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec && !fs::is_directory(path)) {
    SetError(error, "cannot create directory " + path + ": " + ec.message());
    return false;
  }
  return true;
}

bool FileSystem::ReadText(const std::string& path, std::string& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    SetError(error, "cannot read " + path);
    return false;
  }
  out = ss.str();
  return true;
}

bool FileSystem::WriteTextAtomic(const std::string& path, const std::string& text, std::string* error) {
  fs::path target(path);
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!CreateDirectories(dir.string(), error)) return false;
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "cannot write " + tmp + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    SetError(error, "cannot flush " + tmp + ": " + std::strerror(errno));
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  ::close(fd);
  if (g_crashBeforeRename) {
    g_crashBeforeRename = false;
    SetError(error, "simulated crash before rename");
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    SetError(error, "cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  Web::FlushPersistentData();
  return true;
}

bool FileSystem::Delete(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!fs::remove(path, ec)) {
    SetError(error, ec ? "cannot delete " + path + ": " + ec.message() : "no file " + path);
    return false;
  }
  Web::FlushPersistentData();
  return true;
}

bool FileSystem::KeepAside(const std::string& path, const std::string& suffix, std::string* error) {
  if (std::rename(path.c_str(), (path + suffix).c_str()) != 0) {
    SetError(error, "cannot move " + path + " aside: " + std::strerror(errno));
    return false;
  }
  Web::FlushPersistentData();
  return true;
}

void FileSystem::SimulateCrashBeforeRename(bool value) { g_crashBeforeRename = value; }

}  // namespace Engine
