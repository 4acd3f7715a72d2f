#pragma once
// The one error of bad designer data. Loading stops at the first one; the
// message names the file, the object path and the field.
#include <stdexcept>
#include <string>

namespace Engine {

class DataError : public std::runtime_error {
 public:
  DataError(std::string file, std::string objectPath, std::string field, std::string problem);
  explicit DataError(const std::string& message) : std::runtime_error(message) {}

  const std::string& file() const { return _file; }
  const std::string& objectPath() const { return _objectPath; }
  const std::string& field() const { return _field; }
  const std::string& problem() const { return _problem; }

 private:
  std::string _file, _objectPath, _field, _problem;
};

}  // namespace Engine
