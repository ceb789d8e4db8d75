// Answers a quorvel resolve command line through libquorvel-negotiate's C interface, from Go
// through cgo: the options --available, --prefer, --source, --explain, --strict and
// --accept-language, or REQUEST arguments, printed as the tool prints them (ANSWER, or with
// --explain ANSWER: WHY; an empty line when nothing serves). It imports only "C".
package main

/*
#include <stdlib.h>
#include <quorvel_negotiate.h>
*/
import "C"

import (
	"fmt"
	"os"
	"strings"
	"unsafe"
)

// An entity built once; its tags stay valid until free.
type entity struct {
	handle *C.quorvel_entity
}

func cStrings(tags []string) (**C.char, func()) {
	if len(tags) == 0 {
		return nil, func() {}
	}
	array := C.malloc(C.size_t(len(tags)) * C.size_t(unsafe.Sizeof(uintptr(0))))
	pointers := unsafe.Slice((**C.char)(array), len(tags))
	for i, tag := range tags {
		pointers[i] = C.CString(tag)
	}
	return (**C.char)(array), func() {
		for _, pointer := range pointers {
			C.free(unsafe.Pointer(pointer))
		}
		C.free(array)
	}
}

func newEntity(available, preferences []string, source bool) (*entity, error) {
	tags, freeTags := cStrings(available)
	defer freeTags()
	preferred, freePreferred := cStrings(preferences)
	defer freePreferred()
	var message [256]C.char
	hasSource := C.int(0)
	if source {
		hasSource = 1
	}
	handle := C.quorvel_entity_new(tags, C.size_t(len(available)), preferred,
		C.size_t(len(preferences)), hasSource, &message[0], C.size_t(len(message)))
	if handle == nil {
		return nil, fmt.Errorf("%s", C.GoString(&message[0]))
	}
	return &entity{handle}, nil
}

func (e *entity) free() { C.quorvel_entity_free(e.handle) }

// answer negotiates a header (or serves a request) and returns the serving tag ("" for none),
// the explanation, and the error message of a malformed header.
func (e *entity) answer(text string, header bool, strict bool) (string, string, error) {
	negotiation := C.quorvel_negotiation_new()
	defer C.quorvel_negotiation_free(negotiation)
	bytes := C.CString(text)
	defer C.free(unsafe.Pointer(bytes))
	var message [1024]C.char
	var status C.int
	if header {
		flags := C.uint(0)
		if strict {
			flags = C.QUORVEL_STRICT
		}
		status = C.quorvel_negotiate_detailed(e.handle, bytes, C.size_t(len(text)), flags,
			negotiation, &message[0], C.size_t(len(message)))
	} else {
		status = C.quorvel_serve_detailed(e.handle, bytes, C.size_t(len(text)), negotiation)
	}
	if status == C.QUORVEL_MALFORMED || status == C.QUORVEL_MISUSE || status == C.QUORVEL_NO_MEMORY {
		return "", "", fmt.Errorf("%s", C.GoString(&message[0]))
	}
	var result C.quorvel_answer
	C.quorvel_negotiation_answer(negotiation, &result)
	length := C.quorvel_negotiation_explain(negotiation, nil, 0)
	explanation := make([]C.char, length+1)
	C.quorvel_negotiation_explain(negotiation, &explanation[0], length+1)
	tag := ""
	if result.tag != nil {
		tag = C.GoString(result.tag)
	}
	return tag, C.GoString(&explanation[0]), nil
}

func tagList(value string) []string {
	return strings.FieldsFunc(value, func(r rune) bool { return r == ',' || r == ' ' || r == '\t' })
}

func main() {
	var available, preferences, requests []string
	var header string
	hasHeader, source, explain, strict := false, false, false, false
	arguments := os.Args[1:]
	if len(arguments) > 0 && arguments[0] == "resolve" {
		arguments = arguments[1:]
	}
	for i := 0; i < len(arguments); i++ {
		value := func() string {
			i++
			if i < len(arguments) {
				return arguments[i]
			}
			return ""
		}
		switch arguments[i] {
		case "--available":
			available = tagList(value())
		case "--prefer":
			preferences = tagList(value())
		case "--accept-language":
			header, hasHeader = value(), true
		case "--source":
			source = true
		case "--explain":
			explain = true
		case "--strict":
			strict = true
		default:
			requests = append(requests, arguments[i])
		}
	}
	e, err := newEntity(available, preferences, source)
	if err != nil {
		fmt.Fprintln(os.Stderr, "quorvel:", err)
		os.Exit(2)
	}
	defer e.free()
	if !hasHeader && len(requests) == 0 {
		requests = []string{""}
	}
	questions := requests
	if hasHeader {
		questions = []string{header}
	}
	status := 0
	for _, question := range questions {
		tag, why, err := e.answer(question, hasHeader, strict)
		if err != nil {
			fmt.Fprintln(os.Stderr, "quorvel:", err)
			os.Exit(2)
		}
		switch {
		case tag == "":
			fmt.Println()
			status = 1
		case explain:
			fmt.Printf("%s: %s\n", tag, why)
		default:
			fmt.Println(tag)
		}
	}
	os.Exit(status)
}
