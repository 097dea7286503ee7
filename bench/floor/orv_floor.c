/* The floors of orv_bench's whole-process rows: the least work that gives each job's result,
 * as a C program started the way orv-cli is started, so that both sides pay for starting a
 * process and neither for more than it needs (the C library alone).
 *
 *   orv_floor print TEXT                  prints TEXT and a line break
 *   orv_floor write DIR SIZES [THREADS] [LISTED]
 *                                         first reads the names of the folder LISTED (when
 *                                         given), then writes DIR/page0.htm ... with the sizes
 *                                         that the file SIZES lists (one a line), one open, one
 *                                         write and one close each, shared out among THREADS
 *                                         threads (1)
 *   orv_floor rename DIR PAIRS [--list]   renames each pair of names that the file PAIRS holds
 *                                         (FROM NUL TO NUL ...) inside the open folder DIR,
 *                                         never replacing a file; with --list it first reads
 *                                         the folder's names
 *   orv_floor list DIR                    reads the names of DIR and sorts them as ORV lists a
 *                                         folder (ASCII letters folded, ties by the bytes)
 *   orv_floor stat PHOTOS [THUMBS PREFIX] reads the names of PHOTOS and, for each, stats the
 *                                         photo (and THUMBS/PREFIX+name when given)
 * Exit status 0, or 1 when the work failed. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int Fail(const char* what) {
  fprintf(stderr, "orv_floor: %s\n", what);
  return 1;
}

/* The whole file at `path`, NUL-terminated; its size in *size. */
static char* ReadAll(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0)
    return NULL;
  char* bytes = malloc((size_t)st.st_size + 1);
  size_t got = 0;
  while (bytes != NULL && got < (size_t)st.st_size) {
    const ssize_t n = read(fd, bytes + got, (size_t)st.st_size - got);
    if (n <= 0) {
      free(bytes);
      bytes = NULL;
      break;
    }
    got += (size_t)n;
  }
  close(fd);
  if (bytes != NULL) {
    bytes[got] = '\0';
    *size = got;
  }
  return bytes;
}

/* Reads every name of `dir`; with `names`, keeps them (malloc'd) and gives their count. */
static long ListNames(const char* dir, char*** names) {
  DIR* d = opendir(dir);
  if (d == NULL)
    return -1;
  long count = 0, room = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
      continue;
    if (names != NULL) {
      if (count == room) {
        room = room == 0 ? 1024 : room * 2;
        *names = realloc(*names, (size_t)room * sizeof **names);
      }
      (*names)[count] = strdup(e->d_name);
    }
    ++count;
  }
  closedir(d);
  return count;
}

static int Print(const char* text) {
  return puts(text) >= 0 && fflush(stdout) == 0 ? 0 : 1;
}

struct WriteJob {
  const char* dir;
  const size_t* sizes;
  long count;
  long first;
  long step;
  const char* bytes;
  int failed;
};

static void* WriteFiles(void* arg) {
  struct WriteJob* job = arg;
  char path[4096];
  for (long i = job->first; i < job->count; i += job->step) {
    snprintf(path, sizeof path, "%s/page%ld.htm", job->dir, i);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, job->bytes, job->sizes[i]) != (ssize_t)job->sizes[i])
      job->failed = 1;
    if (fd >= 0)
      close(fd);
  }
  return NULL;
}

static int Write(int argc, char** argv) {
  if (argc < 4)
    return Fail("write DIR SIZES [THREADS] [LISTED]");
  if (argc > 5 && ListNames(argv[5], NULL) < 0)
    return Fail("cannot list the folder");
  size_t length = 0;
  char* text = ReadAll(argv[3], &length);
  if (text == NULL)
    return Fail("cannot read the sizes");
  long count = 0;
  for (size_t k = 0; k < length; ++k)
    count += text[k] == '\n';
  size_t* sizes = malloc((size_t)(count + 1) * sizeof *sizes);
  size_t largest = 0;
  char* at = text;
  for (long i = 0; i < count; ++i) {
    sizes[i] = strtoul(at, &at, 10);
    if (sizes[i] > largest)
      largest = sizes[i];
  }
  char* bytes = malloc(largest + 1);
  memset(bytes, 'x', largest + 1);
  const long threads = argc > 4 ? atol(argv[4]) : 1;
  struct WriteJob jobs[64];
  pthread_t ids[64];
  const long used = threads < 1 ? 1 : threads > 64 ? 64 : threads;
  for (long t = 0; t < used; ++t) {
    jobs[t] = (struct WriteJob){argv[2], sizes, count, t, used, bytes, 0};
    if (t > 0)
      pthread_create(&ids[t], NULL, WriteFiles, &jobs[t]);
  }
  WriteFiles(&jobs[0]);
  int failed = jobs[0].failed;
  for (long t = 1; t < used; ++t) {
    pthread_join(ids[t], NULL);
    failed |= jobs[t].failed;
  }
  return failed ? Fail("a write failed") : 0;
}

static int Rename(int argc, char** argv) {
  if (argc < 4)
    return Fail("rename DIR PAIRS [--list]");
  if (argc > 4 && ListNames(argv[2], NULL) < 0)
    return Fail("cannot list the folder");
  size_t length = 0;
  char* pairs = ReadAll(argv[3], &length);
  const int dir = open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (pairs == NULL || dir < 0)
    return Fail("cannot read the names or open the folder");
  for (size_t at = 0; at < length;) {
    const char* from = pairs + at;
    const char* to = from + strlen(from) + 1;
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) != 0)
      return Fail("a rename failed");
    at = (size_t)(to - pairs) + strlen(to) + 1;
  }
  return 0;
}

/* A name with its ASCII letters folded, compared byte by byte, the name itself breaking ties. */
struct Key {
  char* folded;
  const char* name;
};

static int KeyLess(const void* a, const void* b) {
  const struct Key* x = a;
  const struct Key* y = b;
  const int c = strcmp(x->folded, y->folded);
  return c != 0 ? c : strcmp(x->name, y->name);
}

static int List(int argc, char** argv) {
  if (argc < 3)
    return Fail("list DIR");
  char** names = NULL;
  const long count = ListNames(argv[2], &names);
  if (count < 0)
    return Fail("cannot list the folder");
  struct Key* keys = malloc((size_t)(count + 1) * sizeof *keys);
  for (long i = 0; i < count; ++i) {
    keys[i].name = names[i];
    keys[i].folded = strdup(names[i]);
    for (char* c = keys[i].folded; *c != '\0'; ++c) {
      if (*c >= 'A' && *c <= 'Z')
        *c = (char)(*c - 'A' + 'a');
    }
  }
  qsort(keys, (size_t)count, sizeof *keys, KeyLess);
  return count > 0 ? 0 : Fail("an empty folder");
}

static int Stat(int argc, char** argv) {
  if (argc != 3 && argc < 5)
    return Fail("stat PHOTOS [THUMBS PREFIX]");
  const int thumbs = argc >= 5;
  char** names = NULL;
  const long count = ListNames(argv[2], &names);
  if (count < 0)
    return Fail("cannot list the folder");
  char photo[4096], thumb[4096];
  long newer = 0;
  for (long i = 0; i < count; ++i) {
    struct stat p, t;
    snprintf(photo, sizeof photo, "%s/%s", argv[2], names[i]);
    if (stat(photo, &p) != 0)
      continue;
    if (!thumbs) {
      ++newer;
      continue;
    }
    snprintf(thumb, sizeof thumb, "%s/%s%s", argv[3], argv[4], names[i]);
    if (stat(thumb, &t) == 0 && t.st_mtim.tv_sec >= p.st_mtim.tv_sec)
      ++newer;
  }
  return newer == count ? 0 : Fail("a thumbnail is missing or older than its photo");
}

int main(int argc, char** argv) {
  const char* job = argc > 1 ? argv[1] : "";
  if (strcmp(job, "print") == 0 && argc > 2)
    return Print(argv[2]);
  if (strcmp(job, "write") == 0)
    return Write(argc, argv);
  if (strcmp(job, "rename") == 0)
    return Rename(argc, argv);
  if (strcmp(job, "list") == 0)
    return List(argc, argv);
  if (strcmp(job, "stat") == 0)
    return Stat(argc, argv);
  return Fail("usage: orv_floor print|write|rename|list|stat ...");
}
