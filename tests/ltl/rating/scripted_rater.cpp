// A batch rater that answers what the test tells it. Run as "batchdos <request file>" from the
// rate directory (the test links it there under that name); reads "script.txt" in the current
// folder, copies the request line to "seen.txt" (and appends it to "seen.log"), then:
//   RATED <rate> <charge>  answers status RATED with these hundredths; log "Rated"
//   MINIMUM <charge>       answers status MINIMUM; log "Rated"
//   ERRORS0                log "Failed" / "Errors 0: invalid zip code"
//   ERRORS                 log "Failed" / "Errors: tariff edition not found"
//   REFUSED                log "Refused" / why
//   SILENT                 writes nothing at all (the log stays busy)
//   GARBLED                answers RATED with letters in the rate field
//   TRUNCATED              answers with a line cut after the status
//   OTHER                  answers RATED for another destination zip than the one asked
//   LATELOG <ms> <rate> <charge>  answers RATED, then writes the log <ms> milliseconds later
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void replaceFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::rename(temp.c_str(), path.c_str());
}

void put(std::string& line, int first, int last, const std::string& text) {
  std::string field = text.substr(0, static_cast<size_t>(last - first + 1));
  field.resize(static_cast<size_t>(last - first + 1), ' ');
  line.replace(static_cast<size_t>(first - 1), field.size(), field);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string request = argv[1];
  std::istringstream script(readFile("script.txt"));
  std::string mode;
  script >> mode;
  std::string text = readFile(request);
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  replaceFile("seen.txt", line + "\n");
  {
    std::ofstream log("seen.log", std::ios::app);
    log << line << "\n";
  }
  line.resize(500, ' ');

  if (mode == "SILENT") return 0;
  int lateMs = 0;
  if (mode == "LATELOG") {
    script >> lateMs;
    mode = "RATED";
  }
  std::string log = "Rated\r\nscripted\r\n";
  if (mode == "RATED" || mode == "OTHER" || mode == "GARBLED") {
    std::string rate, charge;
    script >> rate >> charge;
    put(line, 86, 91, mode == "GARBLED" ? "12x4" : rate);
    put(line, 306, 312, "RATED");
    put(line, 376, 383, charge);
    if (mode == "OTHER") put(line, 1, 6, "99999");
    replaceFile(request, line + "\r\n");
  } else if (mode == "MINIMUM") {
    std::string charge;
    script >> charge;
    put(line, 86, 91, "555");
    put(line, 306, 312, "MINIMUM");
    put(line, 376, 383, charge);
    replaceFile(request, line + "\r\n");
  } else if (mode == "TRUNCATED") {
    put(line, 306, 312, "RATED");
    replaceFile(request, line.substr(0, 320) + "\r\n");
  } else if (mode == "ERRORS0") {
    log = "Failed\r\nErrors 0: invalid zip code\r\nno lane\r\n";
  } else if (mode == "ERRORS") {
    log = "Failed\r\nErrors: tariff edition not found\r\nMARS500-200604-R03\r\n";
  } else {
    log = "Refused\r\nnot a rate request\r\n";
  }
  if (lateMs > 0) usleep(static_cast<useconds_t>(lateMs) * 1000);
  std::ofstream out("batchrun.log", std::ios::binary | std::ios::trunc);
  out << log;
  return 0;
}
