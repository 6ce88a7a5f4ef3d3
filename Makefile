# The two set-up commands: `make run` and `make test`. Each installs what
# is missing first, so a fresh Debian machine needs nothing else.
PREFIX ?= /usr/local
RELEASE := build/release
TESTING := build/test
PACKAGING := build/package
JOBS ?= $(shell nproc)

.PHONY: run build test install uninstall package clean man

build:
	scripts/install-deps build
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE)

# Options go in ARGS: make run ARGS='-C /srv/bbs/display --sysop=Ann'
run: build
	$(RELEASE)/vantrel $(ARGS)

# The manual page of this tree, its version filled in as installed.
man: build
	man -l $(RELEASE)/vantrel.1

# Short enough to read: the build says only what goes wrong, each fuzzer
# one line, then the test suite's summary last (and, when something fails,
# the output of every failing test above it). The whole logs stay in
# build/test/ctest.log and build/fuzz/<target>.log.
test:
	@scripts/install-deps test
	@cmake -S . -B $(TESTING) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON -DVANTREL_TESTS=ON >/dev/null
	@cmake --build $(TESTING) -- --quiet
	@$(MAKE) --no-print-directory fuzz-build
	$(call run-fuzzers,$(FUZZ_SMOKE_SECONDS))
	@log=$(TESTING)/ctest.log; \
	ctest --test-dir $(TESTING) --output-on-failure -j $(JOBS) >$$log 2>&1; status=$$?; \
	if [ $$status -eq 0 ]; then sed -n '/tests passed/,$$p' $$log; \
	else grep -v -E '^ *Start +[0-9]+: |Passed +[0-9.]+ sec$$' $$log; fi; \
	exit $$status

install: build
	cmake --install $(RELEASE) --prefix $(PREFIX)

# Undoes `make install`: every file it put in place, by the install's
# manifest in the release build.
uninstall:
	cmake --build $(RELEASE) --target uninstall

# The Debian package, build/vantrel_<version>_<arch>.deb, installing under
# /usr: dpkg-buildpackage on a copy of the tree (it writes its results
# beside the tree it builds, here build/package/), then lintian, which must
# find nothing to say, informational tags included.
package:
	scripts/install-deps package
	scripts/build-package $(PACKAGING)
	cp $(PACKAGING)/vantrel_*.deb build/
	dpkg-deb -I build/vantrel_*.deb | sed -n '/Package:/p;/Version:/p;/Depends:/p'
	lintian -I --fail-on error,warning,info $(PACKAGING)/vantrel_*.deb

clean:
	rm -rf build

# Keys pressed in a real xterm with its defaults on a virtual display: what
# reaches the screen file, and what xterm sends before and after the run.
# A measurement to read, not a test; nothing else needs X.
.PHONY: xterm-keys
xterm-keys:
	scripts/install-deps xterm
	cmake -S . -B build/xterm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/xterm --target vantrel
	scripts/xterm-keys build/xterm/vantrel

# A .RIP shown with --show in a real xterm, with sixels in two fonts and
# 60 columns, and in cells; in tmux in xterm; in kitty, 80 and 40 columns:
# a screenshot of each in build/xterm-show/, and
# what was left for the shell. RIP=FILE.RIP for another file than the
# program's own. A measurement to look at, not a test.
.PHONY: xterm-show
xterm-show:
	scripts/install-deps xterm
	cmake -S . -B build/xterm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/xterm --target vantrel
	scripts/xterm-show build/xterm/vantrel $(RIP)

# Every .RIP in RIP_PICTURES drawn and compared pixel by pixel with the
# picture a RIP terminal draws of it (NAME.png beside NAME.RIP): each file's
# share of equal pixels, worst first, and the first command after which it
# goes wrong by more than 15%. A measurement to read, not a test.
RIP_PICTURES ?= ../shared/rip-pictures
.PHONY: rip-pictures
rip-pictures:
	scripts/install-deps test
	cmake -S . -B build/tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TOOLS=ON >/dev/null
	cmake --build build/tools --target rip_pictures
	build/tools/tools/rip_pictures $(RIP_PICTURES)

# The terminal benchmark: the program and a curses peer in an 80x25 pty;
# then the picture benchmark: --render of a .RIP and a .CLR, and ansilove;
# then the batch benchmark: a batch run against a bare writer of its files.
BENCH := build/bench
.PHONY: bench
bench:
	scripts/install-deps bench
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=ON
	cmake --build $(BENCH)
	$(BENCH)/bench/vantrel_bench
	$(BENCH)/bench/vantrel_render_bench
	$(BENCH)/bench/vantrel_batch_bench

# The libFuzzer targets (fuzz/), built with clang: a short run of each is
# part of `make test` (before the test suite, whose summary ends the
# output), `make fuzz` runs each for longer. The corpus grows in
# build/fuzz/corpus across runs; an input that breaks a target is kept in
# build/fuzz/artifacts and fails the make.
FUZZING := build/fuzz
FUZZERS := key_decoder line_editor screen_model rip_picture
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_SECONDS ?= 300
.PHONY: fuzz fuzz-build

fuzz-build:
	@scripts/install-deps test
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZING) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZING) --target vantrel_fuzzers -- --quiet

# One line per target; when an input breaks one, the end of its log.
define run-fuzzers
	@mkdir -p $(FUZZING)/artifacts
	@for f in $(FUZZERS); do \
	  mkdir -p $(FUZZING)/corpus/$$f; \
	  dict=; if [ -f fuzz/$$f.dict ]; then dict=-dict=fuzz/$$f.dict; fi; \
	  log=$(FUZZING)/$$f.log; \
	  if $(FUZZING)/fuzz/$${f}_fuzz -max_total_time=$(1) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	       $$dict -artifact_prefix=$(FUZZING)/artifacts/$$f- $(FUZZING)/corpus/$$f >$$log 2>&1; then \
	    runs=$$(sed -n 's/^stat::number_of_executed_units: *//p' $$log); \
	    echo "fuzz $$f: $$runs inputs in $(1) s, none broke it; corpus $$(ls $(FUZZING)/corpus/$$f | wc -l) (log $$log)"; \
	  else \
	    tail -n 40 $$log; \
	    echo "fuzz $$f: an input broke it, kept in $(FUZZING)/artifacts (log $$log)"; \
	    exit 1; \
	  fi; \
	done
endef

fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_SECONDS))
