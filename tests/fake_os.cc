#include "tests/fake_os.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "names/code_page.h"
#include "platform/full_path_name.h"
#include "runtime/run_time_failure.h"

namespace quorvel {

bool FakeOs::LeadByteBounds(uint8_t (&bounds)[12]) {
  if (cp_info_fails) {
    std::memset(bounds, 0xAA, sizeof bounds);  // what a failed call may leave
    return false;
  }
  std::memcpy(bounds, lead_bounds, sizeof bounds);
  return true;
}

uint32_t FakeOs::CurrentDirectory(char (&buffer)[261]) {
  log.push_back("cwd");
  if (cwd_answer) return *cwd_answer;
  if (cwd.size() + 1 > sizeof buffer) return static_cast<uint32_t>(cwd.size() + 1);
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return static_cast<uint32_t>(cwd.size());
}

uint32_t FakeOs::FullPathName(std::string_view name, const CodePage& page,
                              char (&buffer)[260]) {
  log.push_back("full " + std::string(name));
  if (full_path) return full_path(name, buffer);
  return FullPathNameInto(name, cwd, page, buffer, sizeof buffer);
}

std::string FakeOs::Full(std::string_view name, const CodePage& page) const {
  return FullPathText(name, cwd, page);
}

uint32_t FakeOs::FileAttributes(std::string_view name, const CodePage& page) {
  attribute_queries.emplace_back(name);
  log.push_back("attributes " + std::string(name));
  const auto it = files.find(Full(name, page));
  if (it == files.end()) return kInvalidFileAttributes;
  return it->second.directory ? kFileAttributeDirectory : 0x20;
}

bool FakeOs::CreateLink(std::string_view new_link, std::string_view org_link,
                        const CodePage& page) {
  log.push_back("link " + std::string(new_link) + " <- " + std::string(org_link));
  if (during_link) during_link();
  const auto org = files.find(Full(org_link, page));
  const std::string target = Full(new_link, page);
  if (refuse_links || org == files.end() || org->second.directory || files.count(target) != 0) {
    last_error_ = link_error;
    return false;
  }
  files[target] = org->second;
  return true;
}

Handle FakeOs::StdHandle(StdStream stream) {
  return stream == StdStream::kOutput ? stdout_handle : kStderr;
}

FileType FakeOs::FileTypeOf(Handle handle) {
  log.push_back("type " + std::to_string(handle));
  return handle == kStderr ? FileType::kChar : stdout_type;
}

bool FakeOs::Write(Handle handle, const char* data, std::size_t size, std::size_t& written) {
  if (handle == kStderr) {
    stderr_bytes.append(data, size);
    written = size;
    return true;
  }
  const std::string bytes(data, size);
  stdout_chunks.push_back(bytes);
  const std::size_t n = write_count_++;
  if (n < stdout_writes.size() && !stdout_writes[n]) {
    last_error_ = write_error;
    return false;
  }
  written = std::min(size, stdout_write_limit);
  stdout_bytes.append(data, written);
  return true;
}

void FakeOs::Close(Handle handle) { log.push_back("close " + std::to_string(handle)); }

int FakeOs::ExceptionFilter(const RunTimeFailure& failure) {
  log.push_back("filter " + failure.Describe());
  return filter_answer;
}

std::string FakeOs::ToOem(std::string_view text) { return "oem(" + std::string(text) + ")"; }

OsExceptionRoute FakeOs::RouteOsExceptions(OsExceptionRoute next) {
  const OsExceptionRoute previous = route;
  route = next;
  return previous;
}

void FakeOs::Exit(uint32_t status) {
  std::fprintf(stderr, "FakeOs: unexpected exit with status %u\n", static_cast<unsigned>(status));
  std::abort();
}

}  // namespace quorvel
