; intro.com: the intro's loop shape: raster bars through the palette, as a DOS program of 1995
; drew them. Text mode 80x25 (400 scan lines); each frame waits for the vertical retrace on
; port 3DAh (its end, then its start) as menu.com does, then for each of the 400 lines waits
; for that line's horizontal blank (bit 0 of 3DAh: display, then blank) and sets DAC entry 0
; (the background) through ports 3C8h/3C9h: a ramp of shades that moves up a line each frame.
; The keyboard is looked at once a frame with INT 16h AH=01h; Esc ends it (frame.inc).
; nasm -f bin -i bench/dos/ -o intro.com bench/dos/intro.asm
        cpu     8086
        org     100h

LINES   equ     400

start:  mov     ax, 0003h               ; 80x25 colour text
        int     10h
        xor     bp, bp                  ; the frame count: where the shades begin

frame:  call    wait_retrace
        mov     cx, LINES
        mov     bx, bp                  ; this frame's first shade
        mov     dx, 3DAh
line:   in      al, dx                  ; wait for the line's picture ...
        test    al, 1
        jnz     line
.blank: in      al, dx                  ; ... then for its horizontal blank
        test    al, 1
        jz      .blank
        mov     dl, 0C8h                ; DAC entry 0
        xor     al, al
        out     dx, al
        inc     dx                      ; 3C9h: red, green, blue (6 bits each)
        mov     al, bl
        and     al, 63
        out     dx, al
        shr     al, 1
        out     dx, al
        xor     al, al
        out     dx, al
        mov     dl, 0DAh
        inc     bx
        loop    line
        inc     bp
        call    keys_or_quit
        jmp     frame

%include "frame.inc"
