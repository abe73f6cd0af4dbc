#!/usr/bin/env python3
"""Seeds for fuzz_script_variables: variable.csv tables in Shift_JIS."""
import seedlib

SEEDS = {
    "basic": "type,name,value,min,max\r\nINT,a,0,-10,10\r\nSTR,名前,太郎\r\nINT,g_first,1,0,1\r\n",
    "edges": "h\r\nINT,big,2147483647,-2147483648,2147483647\r\nINT,inverted,5,10,0\r\nstr,s\r\n"
             "INT," + "n" * 40 + ",1,0,9\r\nSTR,v," + "v" * 300 + "\r\n\r\nINT,after,1,0,9\r\n",
    "lone_line_feeds": "h\nINT,a,1,0,9\nSTR,b,x\n",
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("script_variables"), SEEDS, ".csv")


if __name__ == "__main__":
    main()
