"""Shared by the sound seed generators: tones, RIFF WAVE files, both ADPCM encoders, and MP3 and Ogg Vorbis
encoded through the system's libmp3lame and libvorbisenc (ctypes)."""
import ctypes
import ctypes.util
import math
import struct


def tone(rate, channels, frames, hz=440.0, amplitude=9000):
    """Interleaved 16-bit samples."""
    out = []
    for f in range(frames):
        for c in range(channels):
            out.append(int(amplitude * math.sin(2 * math.pi * hz * (1 + 0.5 * c) * f / rate)))
    return out


def pcm_bytes(samples):
    return struct.pack("<%dh" % len(samples), *samples)


def wave(tag, channels, rate, block_align, bits, data, extra=None, avg=None):
    fmt = struct.pack("<HHIIHH", tag, channels, rate, avg if avg is not None else rate * block_align, block_align, bits)
    if extra is not None:
        fmt += struct.pack("<H", len(extra)) + extra
    if len(fmt) & 1:
        fmt += b"\0"
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


IMA_STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
             97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
             724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
             4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
             18500, 20350, 22385, 24623, 27086, 29794, 32767]
IMA_CHANGE = [-1, -1, -1, -1, 2, 4, 6, 8] * 2


def ima_adpcm(samples, channels, rate, block_align):
    spb = (block_align - 4 * channels) // (4 * channels) * 8 + 1
    frames = len(samples) // channels
    data = bytearray()
    index = [0, 0]
    for start in range(0, frames, spb):
        block = bytearray(block_align)
        pred = []
        for c in range(channels):
            p = samples[start * channels + c]
            pred.append(p)
            struct.pack_into("<hBB", block, 4 * c, p, index[c], 0)
        for k in range(1, spb):
            for c in range(channels):
                target = samples[(start + k) * channels + c] if start + k < frames else pred[c]
                step = IMA_STEPS[index[c]]
                diff, nibble = target - pred[c], 0
                if diff < 0:
                    nibble, diff = 8, -diff
                if diff >= step:
                    nibble |= 4
                    diff -= step
                if diff >= step // 2:
                    nibble |= 2
                    diff -= step // 2
                if diff >= step // 4:
                    nibble |= 1
                d = step >> 3
                if nibble & 1:
                    d += step >> 2
                if nibble & 2:
                    d += step >> 1
                if nibble & 4:
                    d += step
                pred[c] = max(-32768, min(32767, pred[c] - d if nibble & 8 else pred[c] + d))
                index[c] = max(0, min(88, index[c] + IMA_CHANGE[nibble]))
                g, j = (k - 1) // 8, (k - 1) % 8
                at = 4 * channels + (g * channels + c) * 4 + j // 2
                block[at] |= nibble << 4 if j & 1 else nibble
        data += block
    return wave(0x11, channels, rate, block_align, 4, bytes(data), struct.pack("<H", spb), rate * block_align // spb)


MS_ADAPT = [230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230]
MS_COEFS = [256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232]


def ms_adpcm(samples, channels, rate, block_align):
    spb = (block_align - 7 * channels) * 2 // channels + 2
    frames = len(samples) // channels

    def at(k, c):
        return samples[k * channels + c] if k < frames else 0

    data = bytearray()
    for start in range(0, frames, spb):
        block = bytearray(block_align)
        delta, s1 = [16] * channels, [at(start + 1, c) for c in range(channels)]
        for c in range(channels):
            struct.pack_into("<B", block, c, 0)
            struct.pack_into("<h", block, channels + 2 * c, 16)
            struct.pack_into("<h", block, 3 * channels + 2 * c, s1[c])
            struct.pack_into("<h", block, 5 * channels + 2 * c, at(start, c))
        n = 0
        for k in range(2, spb):
            for c in range(channels):
                q = max(-8, min(7, round((at(start + k, c) - s1[c]) / delta[c])))
                s1[c] = max(-32768, min(32767, s1[c] + q * delta[c]))
                nibble = q & 15
                delta[c] = max(16, MS_ADAPT[nibble] * delta[c] >> 8)
                block[7 * channels + n // 2] |= nibble if n & 1 else nibble << 4
                n += 1
        data += block
    extra = struct.pack("<HH", spb, 7) + struct.pack("<14h", *MS_COEFS)
    return wave(2, channels, rate, block_align, 4, bytes(data), extra, rate * block_align // spb)


def _lib(name):
    path = ctypes.util.find_library(name)
    if not path:
        raise SystemExit("lib%s is missing (scripts/install-deps.sh installs it)" % name)
    return ctypes.CDLL(path)


def mp3(samples, channels, rate, kbps=128):
    lame = _lib("mp3lame")
    lame.lame_init.restype = ctypes.c_void_p
    gf = ctypes.c_void_p(lame.lame_init())
    lame.lame_set_num_channels(gf, channels)
    lame.lame_set_in_samplerate(gf, rate)
    lame.lame_set_out_samplerate(gf, rate)
    lame.lame_set_brate(gf, kbps)
    lame.lame_set_mode(gf, 3 if channels == 1 else 1)
    lame.lame_set_bWriteVbrTag(gf, 0)
    lame.lame_set_quality(gf, 7)
    if lame.lame_init_params(gf) < 0:
        raise SystemExit("lame_init_params failed")
    frames = len(samples) // channels
    pcm = (ctypes.c_short * max(1, len(samples)))(*samples)
    out = ctypes.create_string_buffer(frames * 5 // 4 + 7200 + 16384)
    if channels == 2:
        n = lame.lame_encode_buffer_interleaved(gf, pcm, frames, out, len(out))
    else:
        n = lame.lame_encode_buffer(gf, pcm, pcm, frames, out, len(out))
    tail = lame.lame_encode_flush(gf, ctypes.byref(out, n), len(out) - n)
    lame.lame_close(gf)
    return out.raw[:n + tail]


class _Page(ctypes.Structure):
    _fields_ = [("header", ctypes.c_void_p), ("header_len", ctypes.c_long),
                ("body", ctypes.c_void_p), ("body_len", ctypes.c_long)]


class _Packet(ctypes.Structure):
    _fields_ = [("packet", ctypes.c_void_p), ("bytes", ctypes.c_long), ("b_o_s", ctypes.c_long),
                ("e_o_s", ctypes.c_long), ("granulepos", ctypes.c_int64), ("packetno", ctypes.c_int64)]


def ogg_vorbis(samples, channels, rate, quality=0.2):
    ogg, vorbis, enc = _lib("ogg"), _lib("vorbis"), _lib("vorbisenc")
    vorbis.vorbis_analysis_buffer.restype = ctypes.POINTER(ctypes.POINTER(ctypes.c_float))
    vi, vc, vd, vb, os_ = (ctypes.create_string_buffer(16384) for _ in range(5))
    vorbis.vorbis_info_init(vi)
    if enc.vorbis_encode_init_vbr(vi, channels, rate, ctypes.c_float(quality)) != 0:
        raise SystemExit("vorbis_encode_init_vbr failed")
    vorbis.vorbis_comment_init(vc)
    vorbis.vorbis_analysis_init(vd, vi)
    vorbis.vorbis_block_init(vd, vb)
    ogg.ogg_stream_init(os_, 4242)
    h, hc, hcode = _Packet(), _Packet(), _Packet()
    vorbis.vorbis_analysis_headerout(vd, vc, ctypes.byref(h), ctypes.byref(hc), ctypes.byref(hcode))
    for p in (h, hc, hcode):
        ogg.ogg_stream_packetin(os_, ctypes.byref(p))
    out = bytearray()
    page = _Page()

    def append():
        out.extend(ctypes.string_at(page.header, page.header_len))
        out.extend(ctypes.string_at(page.body, page.body_len))

    while ogg.ogg_stream_flush(os_, ctypes.byref(page)):
        append()

    def drain():
        packet = _Packet()
        while vorbis.vorbis_analysis_blockout(vd, vb) == 1:
            vorbis.vorbis_analysis(vb, None)
            vorbis.vorbis_bitrate_addblock(vb)
            while vorbis.vorbis_bitrate_flushpacket(vd, ctypes.byref(packet)):
                ogg.ogg_stream_packetin(os_, ctypes.byref(packet))
                while ogg.ogg_stream_pageout(os_, ctypes.byref(page)):
                    append()

    frames = len(samples) // channels
    for start in range(0, frames, 1024):
        n = min(1024, frames - start)
        buf = vorbis.vorbis_analysis_buffer(vd, n)
        for c in range(channels):
            for f in range(n):
                buf[c][f] = samples[(start + f) * channels + c] / 32768.0
        vorbis.vorbis_analysis_wrote(vd, n)
        drain()
    vorbis.vorbis_analysis_wrote(vd, 0)
    drain()
    while ogg.ogg_stream_flush(os_, ctypes.byref(page)):
        append()
    ogg.ogg_stream_clear(os_)
    vorbis.vorbis_block_clear(vb)
    vorbis.vorbis_dsp_clear(vd)
    vorbis.vorbis_comment_clear(vc)
    vorbis.vorbis_info_clear(vi)
    return bytes(out)


def id3_tagged(data, body=200):
    size = bytes([body >> 21 & 0x7F, body >> 14 & 0x7F, body >> 7 & 0x7F, body & 0x7F])
    v1 = b"TAG" + b"Seed title".ljust(125, b"\0")
    return b"ID3\x03\x00\x00" + size + bytes((0xFF if i % 7 == 0 else 97 + i % 26) for i in range(body)) + data + v1
