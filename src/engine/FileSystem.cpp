/*
 * Wraps POSIX and std::filesystem calls for saving, reading and setting aside files; failures come
 * back as false, often with a message in an optional string. Whole-file replacement writes a
 * temporary beside or near the target and renames it over, so a reader finds the old content or
 * the new, not a mix. Files set aside get numbered .bad names, and the directory listing is the
 * only record of the numbers in use. Take the data directory's lock before writing there, because
 * taking it deletes leftover temporaries. Successful changes end by flushing the web platform's
 * persistent store.
 */
#include "engine/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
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
// Empty means not settled yet: the next PersistentDataPath() then works out the default.
std::string g_dataPath;
std::atomic<bool> g_crashBeforeRename{false};
std::atomic<bool> g_deleteFails{false};
// Together with the process id it keeps the temporary names of simultaneous writes apart.
std::atomic<unsigned> g_writeCounter{0};
// The open descriptor is the lock itself, so it stays open for as long as the directory is held;
// -1 means none is held.
int g_lockFd = -1;
std::string g_lockedDir;

// Temporary files of atomic writes: <target>.<pid>-<n>.tmp
bool IsTemporaryName(const std::string& name) {
  // The shortest name that can match is ".1-2.tmp", 8 characters. The test also keeps the
  // subtractions below from wrapping.
  if (name.size() < 8 || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  size_t dash = name.rfind('-', name.size() - 5);
  if (dash == std::string::npos) return false;
  size_t dot = name.rfind('.', dash);
  if (dot == std::string::npos || dot + 1 == dash) return false;
  auto digits = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (name[i] < '0' || name[i] > '9') return false;
    return to > from;
  };
  // For "a.json.12-3.tmp" the dash is at 9 and the dot before it at 6, so "12" and "3" are tested.
  // A name such as "notes-old.tmp" fails, which matters because matching files get deleted.
  return digits(dot + 1, dash) && digits(dash + 1, name.size() - 4);
}

// The number of a kept copy of `base` named `name`: 1 for <base>.bad, N for
// <base>.bad.N, 0 when `name` is not a kept copy of `base`.
int KeptNumber(const std::string& base, const std::string& name) {
  const std::string stem = base + ".bad";
  if (name == stem) return 1;
  // At least one character must follow the dot, so "<base>.bad." is no kept copy.
  if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.') return 0;
  int n = 0;
  for (size_t i = stem.size() + 1; i < name.size(); ++i) {
    // Checked before multiplying: n is at most 100000000 here, so the result is at most 1000000009
    // and fits an int.
    if (name[i] < '0' || name[i] > '9' || n > 100000000) return 0;
    n = n * 10 + (name[i] - '0');
  }
  // The first copy has no number in its name, so "<base>.bad.1" is not counted as one.
  return n >= 2 ? n : 0;
}

// Every name in `dir` that is a kept copy of `base` (of any file type), by number.
std::vector<std::pair<int, std::string>> KeptNames(const fs::path& dir, const std::string& base) {
  // A directory that cannot be listed gives an empty list, the same as one without copies. Sorting
  // on the pair puts the highest number last, which callers rely on.
  std::vector<std::pair<int, std::string>> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (int n = KeptNumber(base, name)) out.emplace_back(n, name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

const std::string& FileSystem::PersistentDataPath() {
  if (g_dataPath.empty()) {
    char* p = SDL_GetPrefPath("cubedrive", "cubedrive");
    if (p) {
      // SDL allocated the string, so it is copied and then released with SDL_free.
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
  // Trailing slashes go, since callers add their own, but a lone "/" stays. Passing an empty path
  // makes the next PersistentDataPath() choose the default again.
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
  // An error is ignored when the directory is there anyway, as what callers need is its existence.
  if (ec && !fs::is_directory(path)) {
    SetError(error, "cannot create directory " + path + ": " + ec.message());
    return false;
  }
  return true;
}

bool FileSystem::FileSize(const std::string& path, uint64_t& size) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file gives the size of that file. `size`
  // is left alone on failure.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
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
  // Assigned only at the end, so a failed read leaves the caller's string as it was. An empty file
  // gives an empty string and true.
  out = ss.str();
  return true;
}

namespace {
// All of it, or false with errno set (a write that makes no progress counts
// as a full disk).
bool WriteAll(int fd, const char* p, size_t left) {
  while (left > 0) {
    // write may take only part of the bytes; the loop goes on from where it stopped, and a signal
    // before any byte was written just repeats the call.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

bool FileSystem::WriteTextAtomic(const std::string& path, const std::string& text, std::string* error, bool flush) {
  fs::path target(path);
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!CreateDirectories(dir.string(), error)) return false;
  // Built from the full target path, so the temporary lies in the same directory: rename cannot
  // cross file systems.
  std::string tmp =
      path + "." + std::to_string(::getpid()) + "-" + std::to_string(g_writeCounter.fetch_add(1)) + ".tmp";
  // O_EXCL refuses an existing name, so a temporary left by another run is never written into.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  if (!WriteAll(fd, text.data(), text.size())) {
    SetError(error, "cannot write " + tmp + ": " + std::strerror(errno));
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  // The data must reach the disk before the rename does, or a power cut could leave the target's
  // name on incomplete content. Without `flush` the swap is still atomic for other processes, but
  // not secured against a power cut.
  if (flush && ::fsync(fd) != 0) {
    SetError(error, "cannot flush " + tmp + ": " + std::strerror(errno));
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  ::close(fd);
  // The exchange disarms the switch, so it hits one write only. The temporary is left in place on
  // purpose, as a killed process would leave it.
  if (g_crashBeforeRename.exchange(false)) {
    SetError(error, "simulated crash before rename");
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    SetError(error, "cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  if (!flush) {
    // A browser's store to IndexedDB is what outlives a closed tab (the
    // page's killed process), so it happens without the disk flush too.
    Web::FlushPersistentData();
    return true;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The result is not checked: the new content is already in place under its name, so the write
  // counts as done.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  Web::FlushPersistentData();
  return true;
}

bool FileSystem::ReadSmall(const char* path, char* buf, size_t cap, size_t& size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size = 0;
  // End of file must be seen while there is still room. With a `cap` of 16, a 15-byte file
  // succeeds on the read that returns 0, while a 16-byte file fills the buffer and ends in false.
  while (size < cap) {
    ssize_t n = ::read(fd, buf + size, cap - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  return false;  // `cap` bytes or more
}

bool FileSystem::ReplaceUnflushed(const char* path, const char* tmp, const char* text, size_t size) {
  // The caller picks the temporary's name, and O_TRUNC lets it be used again after an interrupted
  // run. It must be on the same file system as `path` and not be shared by writers running at
  // once. The directory must exist already.
  int fd = ::open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (!WriteAll(fd, text, size)) {
    ::close(fd);
    ::unlink(tmp);
    return false;
  }
  ::close(fd);
  if (std::rename(tmp, path) != 0) {
    ::unlink(tmp);
    return false;
  }
  Web::FlushPersistentData();
  return true;
}

bool FileSystem::AppendLines(const std::string& path, const std::string& text, std::string* error) {
  // There is no O_CREAT: the file must exist. Reading is needed as well, to look at the last byte.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, "cannot write " + path + ": not a regular file");
    ::close(fd);
    return false;
  }
  // The size to cut back to on failure. For a 10-byte file the byte at offset 9 is looked at; an
  // empty file counts as ending in a newline, so nothing is put before the text.
  const off_t before = st.st_size;
  char last = '\n';
  if (before > 0 && ::pread(fd, &last, 1, before - 1) != 1) last = '\n';
  // The message takes errno first, because the ftruncate that follows may change it.
  auto fail = [&](const char* what) {
    std::string reason = std::string(what) + " " + path + ": " + std::strerror(errno);
    // Nothing half-written stays behind.
    if (::ftruncate(fd, before) != 0) reason += std::string(" (and cannot cut it back: ") + std::strerror(errno) + ")";
    SetError(error, reason);
    ::close(fd);
    return false;
  };
  // A line cut off by someone else's hand is ended, so ours start whole.
  if (last != '\n' && !WriteAll(fd, "\n", 1)) return fail("cannot write");
  if (!WriteAll(fd, text.data(), text.size())) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot flush");
  ::close(fd);
  Web::FlushPersistentData();
  return true;
}

bool FileSystem::Delete(const std::string& path, std::string* error) {
  if (g_deleteFails) {
    SetError(error, "cannot delete " + path + ": the delete failed (simulated)");
    return false;
  }
  std::error_code ec;
  // remove gives false without an error code when nothing had that name, so a missing file is a
  // failure too, with its own message.
  if (!fs::remove(path, ec)) {
    SetError(error, ec ? "cannot delete " + path + ": " + ec.message() : "no file " + path);
    return false;
  }
  Web::FlushPersistentData();
  return true;
}

namespace {
// Declared ahead for the two methods below; the unnamed namespaces of one source file are the same
// namespace, so this is the function defined further down.
bool KeepUnderNewName(const std::string& path, bool copy, std::string* error, std::string* keptAs);
}

bool FileSystem::KeepAside(const std::string& path, std::string* error, std::string* keptAs) {
  return KeepUnderNewName(path, false, error, keptAs);
}

bool FileSystem::KeepCopy(const std::string& path, std::string* error, std::string* keptAs) {
  return KeepUnderNewName(path, true, error, keptAs);
}

namespace {
// Writes `text` to a new file `target`; EEXIST in errno when the name is taken.
bool WriteNewFile(const std::string& target, const std::string& text) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // close and unlink may change errno, and the caller reads it to tell a taken name from a
      // real failure.
      const int e = errno;
      ::close(fd);
      ::unlink(target.c_str());
      errno = e;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  const bool ok = ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(target.c_str());
    errno = e;
  }
  return ok;
}

bool KeepUnderNewName(const std::string& path, bool copy, std::string* error, std::string* keptAs) {
  std::string bytes;
  // The bytes are read before any name is chosen, so an unreadable source leaves no empty copy
  // behind.
  if (copy && !FileSystem::ReadText(path, bytes, error)) return false;
  fs::path p(path);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string base = p.filename().string();
  auto names = KeptNames(dir, base);
  // Never a number below one in use, so the numbers tell the order.
  int next = names.empty() ? 1 : names.back().first + 1;
  bool kept = false;
  std::string keptName;
  // The listing may be out of date by the time a name is tried; a name taken meanwhile moves on to
  // the next number, up to 20 tries. With "x.bad" and "x.bad.3" present the first try is
  // "x.bad.4", and the gap at 2 is not filled.
  for (int attempt = 0; attempt < 20 && !kept; ++attempt, ++next) {
    keptName = next == 1 ? base + ".bad" : base + ".bad." + std::to_string(next);
    const std::string target = (dir / keptName).string();
    if (copy) {
      if (WriteNewFile(target, bytes)) {
        kept = true;
        continue;
      }
      if (errno == EEXIST) continue;
      SetError(error, "cannot copy " + path + " aside: " + std::strerror(errno));
      return false;
    }
    // link() fails when anything at all has the name, so no copy, directory
    // or other file is ever replaced.
    if (::link(path.c_str(), target.c_str()) == 0) {
      // Between link and unlink the file has both names, so its content is never without one. If
      // the old name cannot be removed, the new one is taken back and the file stays where it was.
      if (::unlink(path.c_str()) != 0) {
        SetError(error, "cannot move " + path + " aside: " + std::strerror(errno));
        ::unlink(target.c_str());
        return false;
      }
      kept = true;
    } else if (errno == EEXIST) {
      continue;
    } else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP || errno == EMLINK) {
      // No hard links on this file system: rename onto a name that is free.
      struct stat st;
      // lstat does not follow links, so even a symbolic link pointing nowhere counts as a taken
      // name.
      if (::lstat(target.c_str(), &st) == 0) continue;
      if (std::rename(path.c_str(), target.c_str()) != 0) {
        SetError(error, "cannot move " + path + " aside: " + std::strerror(errno));
        return false;
      }
      kept = true;
    } else {
      SetError(error, "cannot move " + path + " aside: " + std::strerror(errno));
      return false;
    }
  }
  if (!kept) {
    SetError(error, "cannot move " + path + " aside: no free name for the copy");
    return false;
  }
  if (keptAs) *keptAs = keptName;
  // The oldest copies go only now that the new one is in place.
  auto copies = FileSystem::KeptCopies(path);
  // The list runs from oldest to newest. With a limit of 3 and 5 copies, indexes 0 and 1 are
  // removed. Adding on the left avoids a subtraction that would wrap when there are fewer copies
  // than the limit.
  for (size_t i = 0; i + FileSystem::kMaxKeptCopies < copies.size(); ++i) ::unlink(copies[i].c_str());
  Web::FlushPersistentData();
  return true;
}
}  // namespace

std::vector<std::string> FileSystem::KeptCopies(const std::string& path) {
  fs::path p(path);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::vector<std::string> out;
  for (const auto& [n, name] : KeptNames(dir, p.filename().string())) {
    std::error_code ec;
    // Links are judged as links, so directories and symbolic links with a kept name are left out
    // and not pruned, although they still hold their number.
    if (fs::is_regular_file(fs::symlink_status(dir / name, ec))) out.push_back((dir / name).string());
  }
  return out;
}

bool FileSystem::LockDataDirectory(const std::string& dir, std::string* error) {
  // A second descriptor on the same file would conflict with our own flock and look like another
  // game, so a repeated call stops here. The comparison is on the text of the path.
  if (g_lockFd >= 0 && g_lockedDir == dir) return true;
  // A lock that cannot be taken is refused like one that is held: without
  // it nothing stops a second game from writing over this one's progress.
  const std::string file = dir + "/cubedrive.lock";
  std::string problem;
  if (!CreateDirectories(dir, &problem)) {
    SetError(error, "cannot lock the data directory " + dir + ": " + problem);
    return false;
  }
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot lock the data directory " + dir + ": cannot open " + file + ": " + std::strerror(errno));
    return false;
  }
  // LOCK_NB makes a held lock an immediate answer instead of a wait. The system drops the lock
  // when the process ends, so a lock file left on disk does not block the next start.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      SetError(error, "the data directory " + dir + " is in use by another cubedrive (it holds " + file +
                          "); close that one first");
      return false;
    }
    SetError(error, "cannot lock the data directory " + dir + ": cannot lock " + file + ": " + std::strerror(e));
    return false;
  }
  // The old directory is let go only once the new one is held, so a failed switch keeps the
  // earlier lock.
  if (g_lockFd >= 0) ::close(g_lockFd);
  g_lockFd = fd;
  g_lockedDir = dir;
  // Nobody else writes here now: temporaries left by a killed run are junk.
  for (const fs::path& d : {fs::path(dir), fs::path(dir) / "data"}) {
    std::error_code ec;
    // A missing directory sets `ec` and the loop does not run. Subdirectories are not searched.
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec))
      if (IsTemporaryName(it->path().filename().string()) && it->is_regular_file(ec)) fs::remove(it->path(), ec);
  }
  return true;
}

// Affects the next atomic write that reaches its rename, then turns itself off.
void FileSystem::SimulateCrashBeforeRename(bool value) { g_crashBeforeRename = value; }
// Stays on until it is set to false, so deletes through Delete keep failing; the unlink calls
// elsewhere are not affected.
void FileSystem::SimulateDeleteFailure(bool value) { g_deleteFails = value; }

}  // namespace Engine
