#!/usr/bin/env python3
"""Seeds for fuzz_script_run: whole scripts with flow, variables, waits and scene commands, the sample
game's scripts as the sample build packs them, and one script per command family using every command of
it. Also writes fuzz/script_run.dict: the command names, switch words, placement words and the other
words of the script language."""
import glob
import os
import re

import seedlib

SEEDS = {
    "flow": "[start]\r\n<Mov a, 7>\r\n<JumpR sub>\r\n<If end, (a>=3), &, b==1, |, b==5>\r\n<Mov a, 0>\r\n"
            "[sub]\r\n<Add a, 100>\r\n<Return>\r\n[end]\r\n<Inc big>\r\n",
    "variables": "<Mov s, a>\r\n<Add s, t>\r\n<Div a, 0>\r\n<Mod a, 0>\r\n<Mov big, -2147483648>\r\n"
                 "<Div big, -1>\r\n<Rnd a, 1, 6>\r\n<Rnd a, 6, 1>\r\n<Mul big, big>\r\n",
    "waits": "Page one<KW>\r\n<TW 500>\r\n【名前】\r\n「台詞」<KW>\r\n<WinClear>\r\nPage two<KW>\r\n",
    "loop": "[l]\r\n<Inc big>\r\n<Jump l>\r\n",
    "recursion": "[r]\r\n<Inc big>\r\n<JumpR r>\r\n<Return>\r\n",
    "scene": "<SceneSet 第一話>\r\n<DemoRun back>\r\n<DemoEnd>\r\n[back]\r\n<RkoScope ON, OFF>\r\n"
             "<Face face.bmp>\r\n<SystemR OFF>\r\n<SystemUseCut ショートカット, OFF>\r\n<SaveRun>\r\n"
             "<WebJump -x>\r\n<TitleReturn>\r\n",
    "families": "<ImageLoad 0, bg.bmp>\r\n<Update Cross, 100>\r\n<SltRun>\r\n<ZapEnd>\r\n<SltMaskRun>\r\n"
                "<WinPos 1, 2>\r\n<ImageMovieLoad op.mpg>\r\n<SoundPlay 0>\r\n<EasyRain ON>\r\n<Foo 1>\r\n<KW>\r\n",
    "other_file": "<Jump other.txt, x>\r\n<JumpR other.txt, y>\r\n<If other.txt, z, 1==1>\r\n<Inc a>\r\n",
}

# One script per family: every command of it with the arguments the reference gives, then variants.
FAMILIES = {
    "family_variable": """\
<Mov a, 5>
<Mov s, 文字列>
<Mov t, a>
<Add a, b>
<Add s, 追加>
<Sub a, 3>
<Mul a, -2>
<Div a, 3>
<Mod a, -3>
<Inc a>
<Dec big>
<Rnd a, -5, 5>
<Rnd b, 0, 10>
<mov A, 1>
<Mov nothing, 1>
<Mov a,,b>
""",
    "family_flow": """\
[top]
<If next, a==0>
<Jump skipped>
[next]
<If other.txt, far, (a<=2), &, b!=3>
<If again, (a>0), |, a<2, &, a=0>
<JumpR sub>
<JumpClear>
<Return>
<JumpR sub>
<Jump end>
[sub]
<Inc a>
<Return>
[again]
<Dec a>
<Jump top>
[end]
<Jump missing_label>
<KW>
""",
    "family_image": """\
<ImageCreate 12>
<ImageInit ALL>
<BgInit>
<ChrInit>
<ImageLoad 0, bg_field.png, 0, 0>
<ImageLoad 2, chr_akane.png, 左>
<ImageLoadInit 3, chr_midori.bmp, 中, 4>
<ImageLoad 5, fx_star.csv, STOP>
<Image 4, アカネ笑顔, 右, 2>
<ImageLoadEye 2, eye_akane.dat, 140, 126>
<ImageLoadEye 2, OFF>
<ImagePos 3, 中, 4>
<ImagePos 3, -, 100>
<ImageVisible 3, ON>
<ImageRGBA 4, 255, 80, 80, 70>
<ImageRGBA 4, -, 10, -, 300>
<ImageRGBA 4, OFF>
<ImageReverse 2, ON>
<ImageNegaposi 2, ON>
<ImageMono 0, ON>
<ImageMono 0, OFF>
<ImageRate 3, 150>
<ImageMove 2, 8, 56, 28, ON, -, ->
<ImageMove 2, 8, 56, 68, ON, +, +>
<ImageMove 99, 8, 0, 0>
<ImageMoveRate 3, 20, 120, ON, ->
<ImageFade 2, 15, ON, ON>
<ImageFade 3, 0, OFF, ON>
<ImageShake 3, 24, 10, 4, ON>
<ImageShake2 4, 30, 6, 0, 5, 0>
<ImagePry 3, 4>
<ImageParts 2, chr_akane_smile.png, 170, 192>
<ImagePartsDel 2>
<ImageMoveRotate 6, 右, 400, 0, 120, 120>
<ImageMoveRotate 7, 振り子, 8, 20, 60, 0, 角度維持>
<ImageMoveRotate 6, OFF>
<ImageScroll 1, ON, -0.5, 0>
<ImageScroll 1, OFF>
<ImageCreate 1001>
<ImageCreate -1>
<KW>
""",
    "family_transition": """\
<ImageLoad 0, bg.png, 0, 0>
<Update Cross, 1000>
<Update MaskCross, 500, mask.bmp>
<Update MaskCrossR, 500, mask.bmp>
<Update Waip, 300>
<Update Circle, 300>
<Update Blind, 300>
<Update Water, 0>
<Update NoiseC, 200>
<Update ImageCross, 400, mask.bmp, left>
<Update ImageBlind, 400, mask.bmp>
<Update Pattern, 400, pattern.bmp, 3, 32, 32>
<ZoomCreate 2>
<ZoomInit ALL>
<ZoomVisible 0, ON>
<ZoomDst 0, 580, 430, 200, 150>
<ZoomSrc 0, 0, 0, 1024, 768>
<ZoomMove 0, 30, SrcPos, 100, 100, ON, +, ->
<ZoomMove 0, 30, DstSize, 400, 300, OFF>
<ZoomFade 0, 20, OFF, ON>
<KW>
""",
    "family_movie": """\
<ImageMovieLoad op.mpg, Loop, 0>
<ImageMoviePause ON>
<ImageMoviePause OFF>
<ImageMovieRun>
<ImageMovieLoop>
<ImageMovieStop>
<EasyRainPow 50>
<EasyRainSpeed 20>
<EasyRainAngle 10>
<EasyRainRand 5>
<EasyRain ON, Now>
<EasyRain OFF>
<EasySnowPow 30>
<EasySnowSpeed 2>
<EasySnowAngle -10>
<EasySnowRand 3>
<EasySnow ON>
<EasySnow OFF>
<EasyLeafPow 10>
<EasyLeafSpeed 1>
<EasyLeafAngle 45>
<EasyLeafRand 2>
<EasyLeaf ON, Now>
<TW 1000>
<EasyLeaf OFF>
""",
    "family_sound": """\
<SoundInit ALL>
<SoundInit 0>
<SoundLoad 0, bgm01.ogg>
<SoundPlay 0, bgm01.ogg, ON, 1000>
<Bgm 1, bgm02.ogg, OFF, 0>
<Se 0, se01.wav, ON, 100>
<Voice 3, v0001.ogg, OFF, 0>
<Voice 34, v0002.ogg, OFF, 0>
<SysSoundPlay click.wav, ON, 10>
<SoundRun 0, Play, ON, 500>
<SoundRun 0, Pause>
<SoundRun 0, Stop, ON, 500>
<SoundLoop 0, OFF>
<SoundLoop 0, ON>
<SoundDir 2, Left>
<SoundDir 2, Right>
<SoundMute 2, ON>
<SoundVolume 0, -1000>
<SoundVolume 0, -20000, 500>
<SoundLoopPos 0, 12000>
<SoundFade 0, In, 1000>
<SoundFade 0, Out, 1000>
<KW>
""",
    "family_window": """\
<WinCurrent 1>
<WinImage window.png>
<WinMsgLength ON>
<WinMsgLength OFF>
<WinDefFontColor 255, 255, 255>
<WinDefFontSize 24>
<WinFrame ON, ON>
<WinPos 100, 500>
<WinMsgHome 20, 20>
<WinFontColor 255, 0, 0>赤い字</WinFontColor>
<WinFontSize 32>大きな字</WinFontSize>
<WinNumber a, Full, Comma>
<WinNumber big>
<WinString s>
<WinRubi 漢字, かんじ>
<WinEmo heart>
<WinAlign 中>
<WinOn ON>
<WinOff OFF>
<WinClear 2>
<WinCurrent 5>
【アカネ】
「長い台詞が続きます。」<KW>
<TW 300>
<WinClear>
""",
    "family_choice": """\
<SltAdd 0, yes, はい>
<SltAdd 1, other.txt, no, いいえ>
<SltAdd 5, bad, 範囲外>
<SltDel 1>
<SltRun>
<SltRunCD3 timeout>
<SltRunCD5 other.txt, timeout>
<SltMaskHitSet hit.bmp>
<SltMaskOverSet 0, over.bmp>
<SltMaskAdd 0, yes, 255, 0, 0>
<SltMaskAdd 1, other.txt, no, 0, 255, 0>
<SltMaskRun>
<SltMaskDel 0>
<SltMaskDel>
<ZapAdd 0, 1, ON, yes>
<ZapAdd 1, 2, OFF, other.txt, no>
<ZapRun>
<ZapEnd>
<ZapDel 0>
<ZapDel>
<SltDel>
[yes]
[no]
[timeout]
<KW>
""",
    "family_scene": """\
<SceneSet 第一話　丘の上で / 1: On the hill>
<SystemIcon ON>
<DemoRun other.txt, demo>
<DemoRun back>
<DemoEnd>
[back]
<RkoScope ON, ON>
<RkoScope OFF, OFF>
<Face face.bmp>
<Face OFF>
<Face>
<SaveRun>
<WebJump example.com/page>
<WebJump /etc/passwd>
<SystemR ON>
<SystemUseCut 右クリック, ON>
<SystemUseCut ショートカット, OFF>
<SystemIcon OFF>
<TitleReturn>
""",
}

# Words of the script language beyond the command names.
WORDS = [
    "ON", "OFF", "on", "ALL", "STOP", "Now", "Loop", "Full", "Comma", "Play", "Pause", "Stop", "In", "Out",
    "Left", "Right", "SrcPos", "DstPos", "SrcSize", "DstSize", "left", "right", "top", "bottom",
    "Cross", "MaskCross", "MaskCrossR", "Waip", "Circle", "Blind", "Water", "NoiseC", "ImageCross",
    "ImageBlind", "Pattern",
    "左", "中", "右", "振り子", "角度維持", "ショートカット", "右クリック", "スキップしない",
    "【", "】", "「", "」", "　",
    "<", ">", "[", "]", ", ", ",", "-", "+", "(", ")", "==", "!=", ">=", "<=", "=", "&", "|",
    "/*", "*/", "//", "\r\n", "\n",
    ".txt", ".csv", ".png", ".bmp", ".dat", "main.txt", "other.txt", "fx_star.csv", "eye_akane.dat",
    "a", "b", "big", "s", "t", "g_scene_mode", "friendship", "visits", "fade_frames", "place",
    "-2147483648", "2147483647", "-1", "0", "1", "1000", "10000",
]


def command_names():
    text = open(os.path.join(seedlib.ROOT, "src", "script", "CommandTable.h"), encoding="utf-8").read()
    return re.findall(r'X\(\w+, "([^"]+)"', text)


def dict_entry(word):
    data = word.encode("cp932")
    out = "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else "\\x%02X" % b for b in data)
    return '"%s"' % out


def write_dictionary():
    words = []
    for name in command_names():
        words += [name, "<" + name]
    words += WORDS
    lines = ["# Words of the script language for fuzz_script_run, written by fuzz/seeds/script_run.py."]
    seen = set()
    for w in words:
        if w not in seen:
            seen.add(w)
            lines.append(dict_entry(w))
    with open(os.path.join(seedlib.ROOT, "fuzz", "script_run.dict"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def sample_scripts():
    seeds = {}
    for path in sorted(glob.glob(os.path.join(seedlib.ROOT, "sample", "src", "msg", "*.txt"))):
        name = os.path.splitext(os.path.basename(path))[0]
        seeds["sample_" + name] = seedlib.sample_text(os.path.join("msg", os.path.basename(path)))
    return seeds


def main():
    seeds = dict(SEEDS)
    seeds.update({name: text.replace("\n", "\r\n") for name, text in FAMILIES.items()})
    seeds.update(sample_scripts())
    # Every command family in one script of several kilobytes.
    seeds["all_families"] = "".join(FAMILIES[name].replace("\n", "\r\n") for name in sorted(FAMILIES))
    covered = set()
    for text in FAMILIES.values():
        covered.update(n.lower() for n in re.findall(r"<(/?\w+)", text))
    missing = [n for n in command_names() if n.lower() not in covered]
    if missing:
        raise SystemExit("script_run.py: no family seed uses " + ", ".join(missing))
    seedlib.write_seeds(seedlib.corpus_dir("script_run"), seeds, ".txt")
    write_dictionary()


if __name__ == "__main__":
    main()
