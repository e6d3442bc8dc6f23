/*
 * Deflates a whole byte array in one call and frames it as zlib, gzip or bare deflate data,
 * depending on the window bits zlib is given.
 */
#pragma once

#include <QByteArray>

#include <zlib.h>

// Compressed bodies for the tests, made with zlib's own deflate.
enum class Wrapper
{
    Zlib,
    Raw,
    Gzip
};

inline QByteArray compressed(const QByteArray& data, Wrapper wrapper)
{
    const int windowBits = wrapper == Wrapper::Zlib  ? MAX_WBITS
                           : wrapper == Wrapper::Raw ? -MAX_WBITS
                                                     : MAX_WBITS + 16;
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // Sized after deflateInit2, as the bound depends on the wrapper; it lets the single Z_FINISH
    // call below complete without a loop.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
