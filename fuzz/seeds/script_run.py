#!/usr/bin/env python3
"""Seeds for fuzz_script_run: whole scripts with flow, variables, waits and scene commands."""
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


def main():
    seedlib.write_seeds(seedlib.corpus_dir("script_run"), SEEDS, ".txt")


if __name__ == "__main__":
    main()
