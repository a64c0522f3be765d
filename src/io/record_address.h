// Record page addresses: which texts are accepted as the address of a
// record's web page, and the address of one record made from a template.
// Every address the program hands to the browser passes through here, so
// nothing but an http or https page on a named host is ever opened.
#pragma once

#include <string>
#include <string_view>

struct NPstate;

// The place in an address template that takes the record id.
constexpr std::string_view kNPrecordIdField = "{id}";

// True for a host by RFC 1123 (dot-separated labels of letters, digits and
// inner hyphens, each at most 63 characters, 253 in all) or a bracketed IPv6
// literal, either optionally followed by ":PORT" (1 to 65535).
bool npRecordHostValid(std::string_view host);

// True for "http://" or "https://", a valid host (above), then nothing or a
// path, query or fragment made of URL characters (RFC 3986, with "%" only
// before two hex digits); the record id field counts as URL characters.
bool npRecordAddressValid(std::string_view address);

// True when the text is meant as an address: it begins with "http:" or
// "https:". Such a text that is not valid is refused, never taken as a file.
bool npRecordAddressMeant(std::string_view text);

// The page of one record: the template with every record id field replaced
// by the id, or, without the field, the template followed by "?id=" and the
// id. The id is written in decimal, which needs no escaping in a URL.
std::string npRecordAddressOf(std::string_view address_template, int record_id);

// The record page address of the active node: the imported scene's template
// (scene_key->record_url) when it has one and it is valid, else
// record_page_url. A template in the key that is not valid prints one line
// and posts it on the status line; the default address is used instead.
std::string npRecordPageAddress(NPstate* state);
