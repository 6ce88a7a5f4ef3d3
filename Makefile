# The two set-up commands: `make run` and `make test`. Each installs what
# is missing first, so a fresh Debian machine needs nothing else.
PREFIX ?= /usr/local
RELEASE := build/release
TESTING := build/test
PACKAGING := build/package
JOBS ?= $(shell nproc)

.PHONY: run build test install package clean

build:
	scripts/install-deps build
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE)

run: build
	$(RELEASE)/vantrel

test:
	scripts/install-deps test
	cmake -S . -B $(TESTING) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON -DVANTREL_TESTS=ON
	cmake --build $(TESTING)
	ctest --test-dir $(TESTING) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(RELEASE) --prefix $(PREFIX)

# The Debian package, build/vantrel_<version>_<arch>.deb, installing under /usr.
package:
	scripts/install-deps package
	cmake -S . -B $(PACKAGING) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(PACKAGING)
	cd $(PACKAGING) && cpack -G DEB
	cp $(PACKAGING)/vantrel_*.deb build/
	dpkg-deb -I build/vantrel_*.deb | sed -n '/Package:/p;/Version:/p;/Depends:/p'

clean:
	rm -rf build

# The terminal benchmark: the program and a curses peer in an 80x25 pty.
BENCH := build/bench
.PHONY: bench
bench:
	scripts/install-deps bench
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=ON
	cmake --build $(BENCH)
	$(BENCH)/bench/vantrel_bench
