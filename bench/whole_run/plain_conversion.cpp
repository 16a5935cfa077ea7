// The plain conversion loop of the whole-run benchmark (bench/run_whole.sh):
// the least a conversion can do. It reads "elkard.dat" in blocks of 1 MiB,
// cuts each record into its 135-column line (the copied ranges only: no
// number is parsed, nothing is checked, no elongation computed), writes the
// lines with CR LF to "plain_conversion.cat" through a buffer of 1 MiB and
// syncs that file's data before it ends. It shares no code with the tool,
// so the tool's own reading, cutting and writing are measured too.
//
//   plain_conversion        (in the database's directory; takes no options)
//
// POSIX only, as its sync is.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t BLOCK = std::size_t{1} << 20;
constexpr std::size_t RECORD_TEXT = 267;
constexpr std::size_t LINE = 135;

// Record offset, line column and width of each copied range, the number's
// six characters right-aligned before its ')' as "%7d)" leaves a
// right-aligned field (a blank one is an unnumbered asteroid's 0). The
// semimajor axis (the range at 170) starts one or two places earlier when
// its value does.
struct Copy {
    std::size_t offset;
    std::size_t column;
    std::size_t width;
};
constexpr Copy COPIES[] = {
    {0, 1, 6},     {7, 8, 18},    {106, 47, 4},  {110, 52, 2},  {112, 55, 2},
    {115, 60, 8},  {170, 69, 9},  {158, 79, 10}, {126, 90, 10}, {137, 101, 10},
    {148, 113, 9}, {42, 124, 5},  {48, 130, 5},
};

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Fills up to size bytes from fd; returns how many (fewer only at the end).
std::size_t read_full(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t done = ::read(fd, data + got, size - got);
        if (done <= 0) break;
        got += static_cast<std::size_t>(done);
    }
    return got;
}

}  // namespace

int main() {
    const int in = ::open("elkard.dat", O_RDONLY);
    const int out = ::open("plain_conversion.cat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        std::perror("plain_conversion");
        return 1;
    }
    std::vector<char> input(BLOCK + RECORD_TEXT + 2);
    std::vector<char> output(BLOCK);
    std::size_t held = 0;     // bytes of input not yet cut
    std::size_t pending = 0;  // bytes of output not yet written
    std::size_t record_length = 0;
    long long lines = 0;
    for (;;) {
        const std::size_t got = read_full(in, input.data() + held, BLOCK);
        held += got;
        if (record_length == 0 && held > RECORD_TEXT) {
            record_length = input[RECORD_TEXT] == '\n' ? RECORD_TEXT + 1 : RECORD_TEXT + 2;
        }
        std::size_t at = 0;
        for (; record_length != 0 && held - at >= record_length; at += record_length) {
            if (pending + LINE + 2 > output.size()) {
                if (!write_all(out, output.data(), pending)) return 1;
                pending = 0;
            }
            char* line = output.data() + pending;
            std::memset(line, ' ', LINE);
            const char* record = &input[at];
            for (const Copy& c : COPIES) std::memcpy(line + c.column, record + c.offset, c.width);
            const std::size_t axis = record[168] != ' ' ? 168 : record[169] != ' ' ? 169 : 170;
            if (axis != 170) std::memcpy(line + 69, record + axis, 9);
            if (record[5] == ' ') line[6] = '0';
            line[7] = ')';
            line[57] = '.';
            line[58] = '0';
            line[LINE] = '\r';
            line[LINE + 1] = '\n';
            pending += LINE + 2;
            ++lines;
        }
        std::memmove(input.data(), input.data() + at, held - at);
        held -= at;
        if (got == 0) break;
    }
    if (!write_all(out, output.data(), pending) || ::fdatasync(out) != 0 || ::close(out) != 0) {
        std::perror("plain_conversion");
        return 1;
    }
    ::close(in);
    std::printf("%lld lines\n", lines);
    return 0;
}
